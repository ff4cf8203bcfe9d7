// Where the user's files go: the XDG folders and the program's names.
#include "core/UserFolders.h"
#include "diagnostics/DebugLog.h"
#include "storage/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const char* value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

struct FolderCase {
    UserFolder kind;
    const char* value; // the variable's value; nullptr for unset
    QString expected;  // "~" stands for the home folder
};

TEST(UserFolders, FollowTheBaseDirectoryRules)
{
    const FolderCase cases[] = {
        {UserFolder::Config, nullptr, "~/.config"},
        {UserFolder::Config, "", "~/.config"},
        {UserFolder::Config, "/srv/conf", "/srv/conf"},
        {UserFolder::Config, "relative/conf", "~/.config"}, // relative paths are ignored
        {UserFolder::State, nullptr, "~/.local/state"},
        {UserFolder::State, "/srv/state", "/srv/state"},
        {UserFolder::State, "state", "~/.local/state"},
    };
    for (const FolderCase& c : cases) {
        const char* variable = c.kind == UserFolder::Config ? "XDG_CONFIG_HOME" : "XDG_STATE_HOME";
        SCOPED_TRACE(std::string(variable) + "=" + (c.value ? c.value : "<unset>"));
        EnvValue env(variable, c.value);
        QString expected = c.expected;
        expected.replace("~", QDir::homePath());
        EXPECT_EQ(userFolder(c.kind), expected);
    }
}

// The settings file and the log's fallback folder take the maker's and the
// product's names from the application object, where the program sets them.
TEST(UserFolders, NamesComeFromTheApplicationObject)
{
    EXPECT_EQ(makerName(), "Quarvel Works");
    EXPECT_EQ(productName(), "Tickora");
    QTemporaryDir dir;
    EnvValue config("XDG_CONFIG_HOME", dir.filePath("config").toUtf8().constData());
    EnvValue state("XDG_STATE_HOME", dir.filePath("state").toUtf8().constData());
    EXPECT_EQ(Hive::defaultFilePath(), dir.filePath("config/Quarvel Works/registry.reg"));

    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName("Other Maker");
    QCoreApplication::setApplicationName("Other");
    EXPECT_EQ(Hive::defaultFilePath(), dir.filePath("config/Other Maker/registry.reg"));
    // A program folder that cannot take the log (here: none) sends it to the state folder.
    EXPECT_EQ(defaultLogPath(dir.filePath("no such folder"), "DebugLog.Txt"), dir.filePath("state/Other/DebugLog.Txt"));
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}

} // namespace
