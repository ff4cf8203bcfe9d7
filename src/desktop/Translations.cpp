#include "desktop/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QTranslator>
#include <memory>
#include <vector>

namespace {

// Where the build puts our compiled translations (tickora_<lang>.qm).
const QString kBuiltIn = QStringLiteral(":/translations");

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> empty.
QString localeName(QString value)
{
    value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
        return {};
    return value;
}

bool isEnglish(const QString& language)
{
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

QString variable(const QStringList& environment, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& entry : environment) {
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    }
    return {};
}

} // namespace

QStringList desktopLanguages(const QStringList& environment)
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(environment, QString::fromLatin1(name));
        if (!locale.isEmpty())
            break;
    }
    const QString main = localeName(locale);
    QStringList languages;
    // gettext heeds LANGUAGE only where a locale other than C is in effect.
    if (!main.isEmpty()) {
        const QStringList listed = variable(environment, QStringLiteral("LANGUAGE")).split(QLatin1Char(':'));
        for (const QString& entry : listed) {
            const QString name = localeName(entry);
            if (!name.isEmpty() && !languages.contains(name))
                languages << name;
        }
    }
    if (!main.isEmpty() && !languages.contains(main))
        languages << main;
    return languages;
}

QString chooseTranslation(const QStringList& languages, const QStringList& available)
{
    for (const QString& language : languages) {
        // English is the program's own: asked for first, it wins over the rest.
        if (isEnglish(language)) {
            if (available.contains(language))
                return language;
            return {};
        }
        if (available.contains(language))
            return language;
        const QString alone = language.section(QLatin1Char('_'), 0, 0);
        if (available.contains(alone))
            return alone;
    }
    return {};
}

QStringList builtInTranslations()
{
    QStringList names;
    const QStringList files = QDir(kBuiltIn).entryList({QStringLiteral("tickora_*.qm")}, QDir::Files);
    for (const QString& file : files)
        names << file.mid(8, file.size() - 8 - 3);
    return names;
}

namespace {

QString g_inEffect;

// What useTranslation installed, to take out again.
std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// Loads ours for `language` (one we have) and the toolkit's for the first
// of `toolkitLanguages` the system has, stopping at English.
bool load(const QString& language, const QStringList& toolkitLanguages)
{
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    g_inEffect.clear();
    bool loaded = false;
    if (!language.isEmpty()) {
        auto ours = std::make_unique<QTranslator>();
        loaded = ours->load(kBuiltIn + QStringLiteral("/tickora_") + language + QStringLiteral(".qm"));
        if (loaded) {
            g_inEffect = language;
            QCoreApplication::installTranslator(ours.get());
            installed().push_back(std::move(ours));
        }
    }
    // The toolkit's own texts (file dialogs, the question buttons, and the
    // direction a language is written in) in our language, or where we have
    // none, in the first the desktop asks for that the system has.
    QStringList candidates = toolkitLanguages;
    if (loaded)
        candidates.prepend(language);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& candidate : std::as_const(candidates)) {
        if (isEnglish(candidate))
            break;
        auto toolkit = std::make_unique<QTranslator>();
        if (toolkit->load(QStringLiteral("qtbase_") + candidate, folder)) {
            QCoreApplication::installTranslator(toolkit.get());
            installed().push_back(std::move(toolkit));
            break;
        }
    }
    return loaded;
}

} // namespace

QString installTranslations()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList languages;
    if (environment.contains(QStringLiteral("TICKORA_LANGUAGE")))
        languages << environment.value(QStringLiteral("TICKORA_LANGUAGE"));
    else
        languages = desktopLanguages(environment.toStringList());
    const QString language = chooseTranslation(languages, builtInTranslations());
    return load(language, languages) ? language : QString();
}

bool useTranslation(const QString& language)
{
    const QString ours = builtInTranslations().contains(language) ? language : QString();
    return load(ours, language.isEmpty() ? QStringList() : QStringList{language});
}

QString translationInEffect() { return g_inEffect; }

QString translatedFileName(const QString& folder, const QString& file, const QString& language)
{
    if (language.isEmpty())
        return file;
    const QFileInfo info(file);
    const QString translated = info.completeBaseName() + QLatin1Char('.') + language + QLatin1Char('.') + info.suffix();
    return QFileInfo(QDir(folder).filePath(translated)).isFile() ? translated : file;
}
