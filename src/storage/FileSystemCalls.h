#pragma once
// The system calls by which FileReplacer changes a file, in one table.
//
// A save is only as good as its worst-handled failure, and a real disk
// fails rarely and never on cue. Going through this table lets a test make
// any one step of a save fail (EIO, ENOSPC) and check that the old file
// survives and the error is reported. Each entry is called at most a few
// times per save (the writes go in large pieces), so the indirection costs
// nothing measurable.
#include <sys/types.h>

struct FileSystemCalls {
    // As ::write and ::pwrite: the count written, or -1 with errno.
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t size, off_t at);
    // As ::fsync, of a file or of a folder: 0, or -1 with errno.
    int (*fsync)(int fd);
    // As ::posix_fallocate: 0, or the error code itself.
    int (*fallocate)(int fd, off_t at, off_t length);
    // As ::ftruncate and ::rename: 0, or -1 with errno.
    int (*ftruncate)(int fd, off_t length);
    int (*rename)(const char* from, const char* to);
};

// The calls in force; the real ones unless a test replaced some.
FileSystemCalls& fileSystemCalls();
// The real calls, for a test to put back or to call through.
const FileSystemCalls& realFileSystemCalls();
