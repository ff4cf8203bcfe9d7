#include "TestFiles.h"

#include "Exceptions.h"

#include <QFile>
#include <cstdio>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::string inChild(const std::function<std::string()>& body, bool dropPrivileges)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        if (dropPrivileges && geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            result = "cannot drop privileges";
        } else {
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
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? result : "child died";
}
