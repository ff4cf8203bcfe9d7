// The window's settings and the recent files survive a kill: a process
// storing them over and over is killed at random moments, and each time the
// hive file holds, for each of the two, the whole of one store.
#include "settings/FormSettings.h"
#include "settings/RecentFileList.h"
#include "storage/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QString kProductKey = QStringLiteral("Software\\Quarvel Works\\Tickora_Manager");
const char* const kChildJob = "TICKORA_KILLED_SAVE_CHILD";
constexpr int kRecentCount = 5;

// What one store of generation g writes.
QRect placementOf(int g) { return QRect(g % 1000, g / 1000, 300 + g % 97, 200 + g % 89); }
QString editTextOf(int g) { return QStringLiteral("generation %1").arg(g); }
QString recentFileOf(int g, int entry) { return QStringLiteral("/lists/%1/list%2.tkr").arg(g).arg(entry); }

// The generation every value of a part belongs to; nullopt when the part is
// absent, -1 when its values belong to different stores or are incomplete.
struct Generations {
    std::optional<int> window;
    std::optional<int> recent;
};

QString stringAt(const RegKey* key, const QString& name)
{
    const RegValue* v = key ? key->value(name) : nullptr;
    return v ? regStringText(v->data) : QString();
}

std::optional<int> windowGeneration(RegKey& root)
{
    const RegKey* key =
        findKeyAt(root, splitKeyPath(QStringLiteral("HKEY_CURRENT_USER\\") + kProductKey + QStringLiteral("\\Form1")));
    if (!key)
        return std::nullopt;
    const QString text = stringAt(key, QStringLiteral("Edit1"));
    bool ok = false;
    const int g = text.section(u' ', 1).toInt(&ok);
    if (!ok || text != editTextOf(g))
        return -1;
    const QRect r = placementOf(g);
    const bool whole = stringAt(key, QStringLiteral("_Top")) == QString::number(r.top())
                    && stringAt(key, QStringLiteral("_Left")) == QString::number(r.left())
                    && stringAt(key, QStringLiteral("_Height")) == QString::number(r.height())
                    && stringAt(key, QStringLiteral("_Width")) == QString::number(r.width());
    return whole ? g : -1;
}

std::optional<int> recentGeneration(RegKey& root)
{
    const RegKey* key = findKeyAt(root, splitKeyPath(QStringLiteral("HKEY_CURRENT_USER\\") + kProductKey
                                                     + QStringLiteral("\\Form1_MRU")));
    if (!key)
        return std::nullopt;
    const QString first = stringAt(key, QStringLiteral("F0"));
    bool ok = false;
    const int g = first.section(u'/', 2, 2).toInt(&ok);
    if (!ok || key->values.size() != std::size_t(kRecentCount))
        return -1;
    // Newest first: the last one added is F0.
    for (int i = 0; i < kRecentCount; ++i)
        if (stringAt(key, QStringLiteral("F%1").arg(i)) != recentFileOf(g, kRecentCount - 1 - i))
            return -1;
    return g;
}

} // namespace

// Run by SettingsSurviveAKill in a child process; idle otherwise, and no
// CTest entry of its own (the suite's name ends in ChildProcess). Stores
// generation after generation until it is killed.
TEST(KilledSaveChildProcess, StoresUntilKilled)
{
    const QString job = qEnvironmentVariable(kChildJob);
    if (job.isEmpty())
        GTEST_SKIP() << "only run as a child process";
    const QStringList parts = job.split(u'|');
    ASSERT_EQ(parts.size(), 2);
    Hive::setCurrentFile(parts[0]);
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    markAsForm(&form);
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("Edit1"));
    auto* settings = new FormSettings(&form);
    settings->Product = QStringLiteral("Tickora_Manager");
    settings->IncludeMetrics = true;

    const int first = parts[1].toInt();
    for (int g = first;; ++g) {
        if (g == first + 1) {
            // The first generation is stored: the parent kills from now on.
            std::puts("stored");
            std::fflush(stdout);
        }
        form.setGeometry(placementOf(g));
        edit->setText(editTextOf(g));
        settings->SaveSettings();
        RecentFileList recent; // stores itself as it goes
        recent.setAutoSaveName(kProductKey);
        recent.setAutoSaveKey(QStringLiteral("Form1_MRU"));
        for (int i = 0; i < kRecentCount; ++i)
            recent.AddItem(recentFileOf(g, i));
    }
}

TEST(KilledSave, SettingsSurviveAKill)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hivePath = dir.filePath(QStringLiteral("registry.reg"));
    Generations before;
    int stores = 0; // rounds whose kill came after a new store
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Each child starts at a generation the file has not held yet, so
        // what it holds after the kill tells old from new.
        const int start = std::max(before.window.value_or(0), before.recent.value_or(0)) + 1;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildJob), hivePath + u'|' + QString::number(start));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=KilledSaveChildProcess.*")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray said;
        while (!said.contains("\nstored\n"))
            if (child.waitForReadyRead(20000))
                said += child.readAllStandardOutput();
            else
                FAIL() << "the child stored nothing:\n"
                       << said.toStdString() << child.readAllStandardError().toStdString();
        // A store takes some milliseconds: the kill falls in one of the next few.
        QThread::usleep(QRandomGenerator::global()->bounded(60000u));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        QFile file(hivePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        RegParseResult parsed = parseRegistryText(bytes);
        ASSERT_TRUE(parsed.root) << parsed.error.toStdString() << "\n" << bytes.toStdString();
        const Generations after{windowGeneration(*parsed.root), recentGeneration(*parsed.root)};
        // Either part, when there, is one whole store, never older than before.
        ASSERT_NE(after.window, -1) << "the window's settings mix stores:\n" << bytes.toStdString();
        ASSERT_NE(after.recent, -1) << "the recent files mix stores:\n" << bytes.toStdString();
        EXPECT_GE(after.window.value_or(0), before.window.value_or(0));
        EXPECT_GE(after.recent.value_or(0), before.recent.value_or(0));
        stores += after.window.value_or(0) != before.window.value_or(0);
        before = after;
    }
    EXPECT_GT(stores, 0) << "no child stored anything before it was killed";
}
