#pragma once
// The program in the desktop's language: our own texts and the toolkit's
// (its dialogs, the question buttons), chosen as the desktop chooses them.
#include <QStringList>

class QCoreApplication;

// The languages the desktop asks for, most wanted first, from the
// environment as gettext reads it: LANGUAGE (a colon-separated list, heeded
// only when a locale is set at all), else LC_ALL, LC_MESSAGES, LANG; the
// first of those that is set and not empty wins. "C" and "POSIX" ask for
// the program's own texts. Each entry is a locale name without its codeset
// or modifier ("de_DE", "pt_BR", "de"); empty when none was asked for.
QStringList desktopLanguages(const QStringList& environment);

// The translation of ours to load for those languages, from the ones built
// in ("de", "en_XA", ...): the first language that has one, by its full
// name or its language alone. Empty when none fits (English, our own texts).
QString chooseTranslation(const QStringList& languages, const QStringList& available);

// The translations built into the program, by language name.
QStringList builtInTranslations();

// Loads the translation the desktop asks for (the process environment), ours
// and the toolkit's own beside it, into the application. Returns the language
// loaded, or an empty string for none. TICKORA_LANGUAGE, when set, names the
// language outright (tests, and users who want another than the desktop's).
QString installTranslations();

// Loads `language` ("de", "en_XA") in place of what was loaded before, ours
// and the toolkit's; an empty name puts the program's own texts back. For
// languages we have no translation of, only the toolkit's is loaded. Returns
// whether ours was loaded.
bool useTranslation(const QString& language);

// The language of ours in effect ("de"), or an empty string for the
// program's own texts.
QString translationInEffect();

// The name of `file` ("Help.pdf") in `folder` for `language`: its
// translation beside it ("Help.de.pdf") where there is one, else `file`.
QString translatedFileName(const QString& folder, const QString& file, const QString& language);
