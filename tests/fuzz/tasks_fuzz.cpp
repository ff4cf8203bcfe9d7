// libFuzzer target: task lines as they come from the clipboard or a drop
// (see FuzzChecks.h).
#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string failure =
        fuzzchecks::checkTaskLines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
