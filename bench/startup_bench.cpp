// Starting the program with a checklist: a fresh process per run, from its
// start to the first paint of the sorted list, with the process's peak
// resident size. Fresh processes pay for every page they touch, as a user
// starting the program does. Needs a display with a 24-bit screen (xvfb-run's
// default 8-bit screen makes the first paint far slower than any desktop):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/startup_bench
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QTemporaryDir* g_dir = nullptr;

struct Started {
    double seconds = -1;         // until the first paint; negative when it never came
    double cpuSeconds = 0;       // user and system, to the process's end
    double paintCpuSeconds = -1; // on the CPU, all threads, when the first paint was reported
    long peakKb = 0;
};

// The time the threads of `pid` have been on the CPU so far, from the
// scheduler's own count (in nanoseconds, unlike the clock ticks of
// /proc/PID/stat); negative once the process is gone. Only the threads still
// running are counted: a worker that has already ended is not.
double cpuSoFar(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    double seconds = 0;
    bool any = false;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        bool ok = false;
        const double ns = fields.isEmpty() ? 0 : fields[0].toDouble(&ok);
        if (ok) {
            seconds += ns / 1e9;
            any = true;
        }
    }
    return any ? seconds : -1;
}

// Starts `exe` (with `document` unless empty) and waits for its first paint and its end.
Started startOnce(const std::string& exe, const QString& document)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string path = document.toStdString();
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    if (!path.empty())
        argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Started result;
    if (spawned != 0) {
        close(out[0]);
        return result;
    }
    std::string text;
    char buffer[256];
    ssize_t n;
    while (text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    const auto painted = std::chrono::steady_clock::now();
    result.paintCpuSeconds = cpuSoFar(pid);
    if (text.rfind("painted", 0) == 0)
        result.seconds = std::chrono::duration<double>(painted - start).count();
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.peakKb = usage.ru_maxrss;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                      + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.seconds = -1;
    return result;
}

void coldStarts(benchmark::State& state, const std::string& exe, const QString& document)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"");
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        const Started run = startOnce(exe, document);
        if (run.seconds < 0) {
            state.SkipWithError("the program did not report its first paint");
            return;
        }
        state.SetIterationTime(run.seconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}

// TICKORA_PROGRAM names another build to time, for comparisons.
std::string program()
{
    return qEnvironmentVariableIsEmpty("TICKORA_PROGRAM") ? std::string(TICKORA_EXE)
                                                          : qEnvironmentVariable("TICKORA_PROGRAM").toStdString();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ColdStart(benchmark::State& state)
{
    const std::string exe = program();
    const int count = int(state.range(0));
    coldStarts(state, exe, count > 0 ? benchDocument(g_dir->path(), count) : QString());
}

// The reference for an empty start: a bare Qt window with a menu bar, a
// tool bar, a list and a status bar.
void BM_BareQtWindow(benchmark::State& state) { coldStarts(state, BARE_WINDOW_EXE, QString()); }

// The empty start and the bare window by turns, so that a drift of the
// machine's speed falls on both alike; the medians of each over the rounds
// and their ratios: the wall time to the first paint, the CPU time to it
// (read when the first paint is reported, of the threads running then), and
// the CPU time to the process's end, of every thread, which for the program
// includes storing its settings as it closes.
void BM_EmptyStartBesideBareWindow(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"");
        return;
    }
    const std::string exe = program();
    const int rounds = int(state.range(0));
    std::vector<double> wall, cpu, bareWall, bareCpu, paintCpu, barePaintCpu;
    for (auto _ : state) {
        startOnce(exe, QString()); // the page cache warmed for both
        startOnce(BARE_WINDOW_EXE, QString());
        for (int i = 0; i < rounds; ++i) {
            const Started run = startOnce(exe, QString());
            const Started bare = startOnce(BARE_WINDOW_EXE, QString());
            if (run.seconds < 0 || bare.seconds < 0 || run.paintCpuSeconds < 0 || bare.paintCpuSeconds < 0) {
                state.SkipWithError("a start did not report its first paint");
                return;
            }
            wall.push_back(run.seconds);
            cpu.push_back(run.cpuSeconds);
            bareWall.push_back(bare.seconds);
            bareCpu.push_back(bare.cpuSeconds);
            paintCpu.push_back(run.paintCpuSeconds);
            barePaintCpu.push_back(bare.paintCpuSeconds);
        }
        state.SetIterationTime(median(wall));
    }
    state.counters["program_ms"] = median(wall) * 1e3;
    state.counters["bare_ms"] = median(bareWall) * 1e3;
    state.counters["wall_ratio"] = median(wall) / median(bareWall);
    state.counters["program_paint_cpu_ms"] = median(paintCpu) * 1e3;
    state.counters["bare_paint_cpu_ms"] = median(barePaintCpu) * 1e3;
    state.counters["paint_cpu_ratio"] = median(paintCpu) / median(barePaintCpu);
    state.counters["program_cpu_ms"] = median(cpu) * 1e3;
    state.counters["bare_cpu_ms"] = median(bareCpu) * 1e3;
    state.counters["cpu_ratio"] = median(cpu) / median(bareCpu);
}

} // namespace

// One start per repetition, so the median and spread are over fresh processes.
BENCHMARK(BM_ColdStart)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BareQtWindow)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

// One iteration of many rounds: the ratio is of medians over the rounds.
BENCHMARK(BM_EmptyStartBesideBareWindow)->Arg(31)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // The program's settings go to a folder of their own, so every run starts alike.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("TICKORA_EXIT_AFTER_FIRST_PAINT", "1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
