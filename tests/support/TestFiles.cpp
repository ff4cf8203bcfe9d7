/*
 * Gives tests raw file access, log reading and ways to run code under harsh conditions. Whatever
 * would harm the test process itself, such as dropped privileges, a file size limit, a private
 * mount or a kill, happens in a forked child, which reports through a pipe. onFullDisk and onTmpfs
 * wrap their setup around the body and pass both to inChild with privileges kept.
 */
#include "TestFiles.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A failed assertion only leaves this function; the calling test goes on with the failure
// recorded.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

QStringList logMessagesIn(const QString& logPath)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d \\w\\w\\w \\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d "));
    QStringList out;
    // Splitting at CRLF keeps a lone LF inside its message. A line without a stamp passes
    // unchanged.
    for (QString line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.remove(stamp);
    return out;
}

QString runProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::string inChild(const std::function<std::string()>& body, bool dropPrivileges)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    // Empties the stdio buffers, so the child inherits no pending output that it could print a
    // second time.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        // The order matters: once setuid has given up root, the groups could no longer be changed.
        // A child that is not root skips all three calls and runs the body as it is.
        if (dropPrivileges && geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            result = "cannot drop privileges";
        } else {
            // An exception must not unwind into the child's copy of the test runner, so it becomes
            // result text.
            try {
                result = body();
            } catch (const Exception& e) {
                result = "unexpected " + e.ClassName().toStdString() + ": " + e.Message().toStdString();
            } catch (...) {
                result = "unexpected exception";
            }
        }
        const ssize_t n = write(fds[1], result.data(), result.size());
        (void)n;
        // Leaves without running exit handlers or static destructors, which belong to the parent.
        _exit(0);
    }
    // While the parent holds its own write end open, the read loop below would never see the end
    // of the pipe.
    close(fds[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    // Read before waiting: a result larger than the pipe's buffer would block the child in write,
    // and waitpid would then never return.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? result : "child died";
}

std::string onFullDisk(qint64 bytes, const std::function<std::string()>& body)
{
    return inChild(
        [&] {
            // By default this signal ends the process, before write could return its error to the
            // body.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("setrlimit failed");
            return body();
        },
        false);
}

namespace {
// Writes "uid_map"-style text to a file of /proc/self.
bool writeProc(const char* name, const std::string& text)
{
    const int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}
} // namespace

std::string onTmpfs(const QString& folder, const std::function<std::string()>& body)
{
    return inChild(
        [&]() -> std::string {
            // Root may mount in a mount namespace of its own; anyone else
            // may where user namespaces are allowed.
            if (unshare(CLONE_NEWNS) != 0) {
                // Read before entering the user namespace, where the ids show as the overflow id
                // until they are mapped.
                const uid_t uid = geteuid();
                const gid_t gid = getegid();
                if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                    return std::string("skip: cannot create a mount namespace: ") + strerror(errno);
                // The kernel wants this before an unprivileged process may write gid_map. The maps
                // then read, for user 1000, "0 1000 1": id 0 inside is id 1000 outside, for a
                // range of one.
                writeProc("/proc/self/setgroups", "deny");
                if (!writeProc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
                    || !writeProc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                    return "skip: cannot map the user into its namespace";
            }
            // Without this a shared root mount could pass the tmpfs on to the parent's namespace.
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("skip: cannot make the mounts private: ") + strerror(errno);
            if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k,mode=0777") != 0)
                return std::string("skip: cannot mount a tmpfs: ") + strerror(errno);
            return body();
        },
        false);
}

void fillDisk(const QString& folder)
{
    // The filler file stays in place, since removing it would give the space back.
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    // Whole pages first, then single bytes until not even one fits.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, "f", 1) > 0) {
    }
    close(fd);
}

bool killedAfter(long delayUs, const std::function<void()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body();
        const ssize_t n = write(fds[1], "d", 1);
        (void)n;
        _exit(0);
    }
    close(fds[1]);
    usleep(useconds_t(delayUs));
    // A child that has already finished stays a zombie until waitpid, so the pid cannot have
    // passed to another process.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    char c = 0;
    // The child and its write end are gone by now, so this returns at once: one byte if the body
    // came to its end, otherwise end of file.
    const bool finished = read(fds[0], &c, 1) == 1;
    close(fds[0]);
    return finished;
}

int countReplaces(const QString& folder, const QString& name, const std::function<void()>& body)
{
    // Non-blocking, so the loop below ends when the queued events are used up instead of waiting
    // for more. Setup failures give -1, which differs from a count of 0.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    if (inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        close(fd);
        return -1;
    }
    body();
    int count = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Writing "a.tmp" and renaming it to "a.txt" queues an event for each name, but counts
            // once for "a.txt".
            if (event->len > 0 && QFile::decodeName(event->name) == name)
                ++count;
            // Records vary in length: len covers the name with its padding, so it must be added to
            // reach the next header.
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(fd);
    return count;
}
