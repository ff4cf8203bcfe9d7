// Saves a checklist through the program's own document writer, for the
// power-cut test: powercut_driver <path> <items> <caption> [pause]
//
// The list is <items> unchecked items "<caption> <n>". "saved" is printed the
// moment the writer returns; the process then waits for its standard input
// to close, so nothing it does afterwards (its exit) can be mistaken for
// part of the save. With "pause", the save stops before each step that
// changes the disk and once it is done, printing "at <step>" and waiting for
// a line on standard input, so the test can cut the power at that instant.
#include "document/DocumentFormat.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#if __has_include("storage/FileSystemCalls.h")
#include "storage/FileSystemCalls.h"
#include <sys/stat.h>
#define TICKORA_POWERCUT_PAUSES 1
#endif

namespace {

bool g_pause = false;

void pauseAt(const char* step)
{
    if (!g_pause)
        return;
    std::cout << "at " << step << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

#ifdef TICKORA_POWERCUT_PAUSES
bool g_wrote = false;

ssize_t pausedWrite(int fd, const void* p, size_t n)
{
    if (!g_wrote)
        pauseAt("first write");
    g_wrote = true;
    return realFileSystemCalls().write(fd, p, n);
}

int pausedFsync(int fd)
{
    struct stat st {};
    ::fstat(fd, &st);
    pauseAt(S_ISDIR(st.st_mode) ? "folder sync" : "file sync");
    return realFileSystemCalls().fsync(fd);
}

int pausedRename(const char* from, const char* to)
{
    pauseAt("rename");
    return realFileSystemCalls().rename(from, to);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: powercut_driver <path> <items> <caption> [pause]\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qsizetype count = std::atol(argv[2]);
    const QString caption = QString::fromLocal8Bit(argv[3]);
    g_pause = argc > 4 && std::string(argv[4]) == "pause";
#ifdef TICKORA_POWERCUT_PAUSES
    if (g_pause) {
        FileSystemCalls& calls = fileSystemCalls();
        calls.write = pausedWrite;
        calls.fsync = pausedFsync;
        calls.rename = pausedRename;
    }
#else
    if (g_pause) {
        std::cerr << "this writer has no steps to pause at\n";
        return 2;
    }
#endif
    QString text;
    try {
        writeDocument(path, count, [&](qsizetype i) {
            text = caption + u' ' + QString::number(i);
            return DocumentItem{text, false};
        });
    } catch (const std::exception& e) {
        std::cout << "failed " << e.what() << std::endl;
        return 1;
    }
    pauseAt("return");
    std::cout << "saved" << std::endl;
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    return 0;
}
