// Where the user's files go: the XDG folders and the program's names.
#include "core/UserFolders.h"
#include "diagnostics/DebugLog.h"
#include "storage/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Sets an environment variable for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const char* value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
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

QString modeOf(const QString& path) { return QString::number(QFileInfo(path).permissions().toInt(), 16); }

// What the program keeps in its state folder (unsaved changes, the log) is
// the user's alone, whatever the umask lets others see elsewhere.
TEST(UserFolders, TheStateFolderIsMadeForItsUserAlone)
{
    QTemporaryDir dir;
    EnvValue state("XDG_STATE_HOME", dir.filePath("state").toUtf8().constData());
    const mode_t mask = ::umask(022);
    const QString log = defaultLogPath(dir.filePath("no such folder"), "DebugLog.Txt");
    const bool made = makePrivateFolder(dir.filePath("state/Tickora/recovery"));
    ::umask(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(log, dir.filePath("state/Tickora/DebugLog.Txt"));
    for (const char* folder : {"state", "state/Tickora", "state/Tickora/recovery"})
        EXPECT_EQ(QFileInfo(dir.filePath(folder)).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                     | QFile::ReadUser | QFile::WriteUser
                                                                     | QFile::ExeUser)
            << folder;
    // A folder that is there keeps the mode it has.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("state"), QFile::Permissions(0x7755)));
    EXPECT_TRUE(makePrivateFolder(dir.filePath("state/Tickora")));
    EXPECT_EQ(modeOf(dir.filePath("state")), "7755");
}

TEST(UserFolders, APrivateFolderWhereAFileIsSaysWhy)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("state"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString error;
    EXPECT_FALSE(makePrivateFolder(dir.filePath("state/Tickora"), &error));
    EXPECT_EQ(error, dir.filePath("state") + ": Not a directory");
}

} // namespace
