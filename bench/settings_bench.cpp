// Reading and writing a full settings file (version 3.x, every option). Run by hand in a
// Release build configured with -DKOVA_BENCH=ON:  ./settings_bench [DIR]
// DIR (default: the current directory) is where the file is written; the write includes
// flushing it to the disk, so the figure depends on the file system.
//
// The ...OnTerminal cases do the same with the program's screen on a pseudo-terminal (the
// status line and the busy indicator as Open File and Save File show them); their time
// includes the screen output, and terminal_bytes counts what reached the terminal per file
// (goals: under 5 ms each, including the screen).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_terminal.h"

#include "config/config_image.h"
#include "files/settings_file.h"
#include "tests/files/rich_config.h"

namespace {

std::string bench_dir = ".";

std::string bench_file() { return bench_dir + "/settings_bench.cfg"; }

void BM_WriteSettingsFile(benchmark::State& state) {
    kova::test::fill_rich_config("3.10", 0x03FF);
    const std::string path = bench_file();
    for (auto _ : state) {
        if (!kova::write_settings_file(path.c_str())) state.SkipWithError("write failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteSettingsFile)->Unit(benchmark::kMillisecond);

void BM_ReadSettingsFile(benchmark::State& state) {
    kova::test::fill_rich_config("3.10", 0x03FF);
    const std::string path = bench_file();
    if (!kova::write_settings_file(path.c_str())) state.SkipWithError("write failed");
    for (auto _ : state) {
        kova::reset_config_image();
        if (!kova::read_settings_file(path.c_str())) state.SkipWithError("read failed");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadSettingsFile)->Unit(benchmark::kMillisecond);

// One file operation per iteration on the terminal, timed by hand so that waiting for the
// terminal reader to catch up is left out.
template <typename Op>
void run_on_terminal(benchmark::State& state, Op op) {
    kova::bench::BenchTerminal term;
    if (!term.ok()) {
        state.SkipWithError("no terminal");
        return;
    }
    long bytes = 0;
    for (auto _ : state) {
        long before = term.settle();
        auto t0 = std::chrono::steady_clock::now();
        if (!op()) state.SkipWithError("file operation failed");
        kova::kit_flush();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        bytes += term.settle() - before;
    }
    state.counters["terminal_bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_WriteSettingsFileOnTerminal(benchmark::State& state) {
    kova::test::fill_rich_config("3.10", 0x03FF);
    const std::string path = bench_file();
    run_on_terminal(state, [&] { return kova::write_settings_file(path.c_str()); });
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteSettingsFileOnTerminal)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ReadSettingsFileOnTerminal(benchmark::State& state) {
    kova::test::fill_rich_config("3.10", 0x03FF);
    const std::string path = bench_file();
    if (!kova::write_settings_file(path.c_str())) state.SkipWithError("write failed");
    run_on_terminal(state, [&] {
        kova::reset_config_image();
        return kova::read_settings_file(path.c_str());
    });
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadSettingsFileOnTerminal)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// What one shown flip of the busy indicator costs on the terminal.
void BM_BusyFlipOnTerminal(benchmark::State& state) {
    unsigned n = 0;
    run_on_terminal(state, [&] {
        if (n == 0) kova::ui().busy_open();   // the first iteration draws the window too
        kova::ui().busy_advance(++n);
        return 1;
    });
}
BENCHMARK(BM_BusyFlipOnTerminal)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) bench_dir = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
