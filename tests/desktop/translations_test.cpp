// Which translation the desktop's environment asks for, and what loading one
// does to the program's texts.
#include "desktop/Translations.h"

#include "ParamName.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Checks how a language is chosen from environment settings, and then what loading a translation
// does to the running program. The first half is a table: each row's settings become a list of
// wanted languages, which is matched against the two names the test offers. The second half loads
// translations by name and looks texts up through QCoreApplication. A loaded translation holds for
// the whole application, so that half runs in a fixture that unloads it after each test.
struct LanguageCase {
    const char* description;
    QStringList environment;
    // Empty means that no translation is chosen and the program's English texts stay.
    QString chosen; // from the built-in "de" and "en_XA"
};

class DesktopLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(DesktopLanguage, ChoosesAsGettextDoes)
{
    const QStringList languages = desktopLanguages(GetParam().environment);
    EXPECT_EQ(chooseTranslation(languages, {QStringLiteral("de"), QStringLiteral("en_XA")}), GetParam().chosen)
        << languages.join(QLatin1Char(',')).toStdString();
}

// The rows fix the order LC_ALL, LC_MESSAGES, LANG. LANGUAGE goes before them, but not when the
// locale is C or unset. With LANGUAGE=en:de the search must stop at English, the program's own
// language, and not go on to "de".
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopLanguage,
    ::testing::Values(
        LanguageCase{"nothing set", {}, {}}, LanguageCase{"LANG German", {"LANG=de_DE.UTF-8"}, "de"},
        LanguageCase{"LANG Austrian German falls back to German", {"LANG=de_AT.UTF-8@euro"}, "de"},
        LanguageCase{"LC_ALL wins over LANG", {"LANG=de_DE.UTF-8", "LC_ALL=en_GB.UTF-8"}, {}},
        LanguageCase{"LC_MESSAGES wins over LANG", {"LANG=en_US.UTF-8", "LC_MESSAGES=de_CH.UTF-8"}, "de"},
        LanguageCase{"LC_ALL wins over LC_MESSAGES", {"LC_MESSAGES=en_US", "LC_ALL=de_DE"}, "de"},
        LanguageCase{"an empty LC_ALL counts as unset", {"LC_ALL=", "LANG=de_DE.UTF-8"}, "de"},
        LanguageCase{"LANGUAGE lists the wanted ones first", {"LANGUAGE=fr:de", "LANG=en_US.UTF-8"}, "de"},
        LanguageCase{"English first in LANGUAGE wins", {"LANGUAGE=en:de", "LANG=de_DE.UTF-8"}, {}},
        LanguageCase{"LANGUAGE is ignored in the C locale", {"LANGUAGE=de", "LANG=C"}, {}},
        LanguageCase{"LANGUAGE is ignored with no locale", {"LANGUAGE=de"}, {}},
        LanguageCase{"C.UTF-8 is the program's own", {"LANG=C.UTF-8"}, {}},
        LanguageCase{"POSIX is the program's own", {"LC_ALL=POSIX", "LANG=de_DE"}, {}},
        LanguageCase{"a language we have none of", {"LANG=fr_FR.UTF-8"}, {}},
        LanguageCase{"the pseudo-language by its full name", {"LANG=en_XA"}, "en_XA"}),
    [](const auto& row) { return describedName(row.param.description); });

class LoadedTranslation : public ::testing::Test {
protected:
    // Without this, German or right-to-left texts would stay in place for the tests that follow.
    void TearDown() override { useTranslation({}); }
};

TEST_F(LoadedTranslation, GermanReplacesTheTextsAndNoneBringsThemBack)
{
    EXPECT_TRUE(builtInTranslations().contains(QStringLiteral("de")));
    ASSERT_TRUE(useTranslation(QStringLiteral("de")));
    EXPECT_EQ(QCoreApplication::translate("WindowCommands", "&File"), QStringLiteral("&Datei"));
    // The toolkit's own texts come with it.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    // An empty name unloads both sets of texts and returns false, which here is no failure.
    EXPECT_FALSE(useTranslation({}));
    EXPECT_EQ(QCoreApplication::translate("WindowCommands", "&File"), QStringLiteral("&File"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

TEST_F(LoadedTranslation, ThePseudoLanguageMarksAndLengthensKeepingPlaceholdersAndKeys)
{
    ASSERT_TRUE(useTranslation(QStringLiteral("en_XA")));
    const QString save = QCoreApplication::translate("WindowCommands", "Save &as");
    EXPECT_TRUE(save.startsWith(QStringLiteral("⟦")) && save.endsWith(QStringLiteral("⟧"))) << save.toStdString();
    EXPECT_TRUE(save.contains(QStringLiteral("&a"))) << "the accelerator keeps its letter";
    // Whole-number form of "at least 1.4 times as long": the source has 8 characters, so 12 or
    // more are needed.
    EXPECT_GE(save.size() * 10, QStringLiteral("Save &as").size() * 14);
    const QString question = QCoreApplication::translate("DocumentSession", "OK to overwrite %1");
    EXPECT_TRUE(question.contains(QStringLiteral("%1"))) << question.toStdString();
    // A placeholder doubled by the lengthening would be filled in twice and give a count of 2.
    EXPECT_EQ(question.arg(QStringLiteral("x.tkr")).count(QStringLiteral("x.tkr")), 1);
}

TEST_F(LoadedTranslation, HebrewHasOnlyTheToolkitsAndTurnsTheDirection)
{
    // We have no Hebrew of our own: the program's texts stay English, the
    // toolkit's are Hebrew and say the language is written right to left.
    EXPECT_FALSE(useTranslation(QStringLiteral("he")));
    EXPECT_EQ(QCoreApplication::translate("WindowCommands", "&File"), QStringLiteral("&File"));
    // Qt takes the layout direction from this text, so a false result above does not mean that
    // nothing was loaded.
    EXPECT_EQ(QCoreApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), QStringLiteral("RTL"));
}

} // namespace
