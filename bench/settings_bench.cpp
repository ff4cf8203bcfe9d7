// Reading the settings file: one key of many values, many keys side by
// side, a key nested as deep as a file may nest it, and a whole load through
// the hive and the registry as the program does at start.
#include "storage/Registry.h"
#include "storage/RegistryText.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray manyValues(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quarvel "
                      "Works\\Tickora_Manager\\Form1]\r\n";
    for (int i = 0; i < count; ++i)
        text += "\"value" + QByteArray::number(i) + "\"=\"" + QByteArray::number(i) + "\"\r\n";
    return text;
}

QByteArray manyKeys(int count)
{
    QByteArray text = "Windows Registry Editor Version 5.00\r\n";
    for (int i = 0; i < count; ++i)
        text += "\r\n[HKEY_CURRENT_USER\\Software\\k" + QByteArray::number(i) + "]\r\n\"v\"=\"1\"\r\n";
    return text;
}

QByteArray deepKey(int depth)
{
    return "[HKEY_CURRENT_USER" + QByteArray("\\key").repeated(depth - 1) + "]\r\n\"v\"=\"1\"\r\n";
}

void BM_ParseValuesOfOneKey(benchmark::State& state)
{
    const QByteArray text = manyValues(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseRegistryText(text).root);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseValuesOfOneKey)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_ParseKeysSideBySide(benchmark::State& state)
{
    const QByteArray text = manyKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseRegistryText(text).root);
}
BENCHMARK(BM_ParseKeysSideBySide)->Arg(50000)->Arg(250000)->Unit(benchmark::kMillisecond);

// The deepest key a file may hold, and one far deeper, which is refused.
void BM_ParseDeepKey(benchmark::State& state)
{
    const QByteArray text = deepKey(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseRegistryText(text).root);
}
BENCHMARK(BM_ParseDeepKey)->Arg(int(kMaxRegistryKeyDepth))->Arg(50000)->Unit(benchmark::kMillisecond);

// From the file to a value read, with a fresh hive each time, as at start.
void BM_LoadThroughTheRegistry(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(manyValues(int(state.range(0)))) < 0)
        state.SkipWithError("cannot write the settings file");
    file.close();
    for (auto _ : state) {
        Registry reg(std::make_shared<Hive>(path));
        reg.Open(QStringLiteral("Software\\Quarvel Works\\Tickora_Manager"));
        benchmark::DoNotOptimize(reg.ReadString(QStringLiteral("Form1"), QStringLiteral("value7"), QString()));
    }
}
BENCHMARK(BM_LoadThroughTheRegistry)->Arg(250000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
