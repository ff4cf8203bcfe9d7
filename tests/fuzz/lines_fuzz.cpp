// libFuzzer target: the line reader and the import reader, fed in pieces of
// any size (see FuzzChecks.h).
#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::string failure = fuzzchecks::checkLineReader(bytes);
    if (failure.empty())
        failure = fuzzchecks::checkImportReader(bytes);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
