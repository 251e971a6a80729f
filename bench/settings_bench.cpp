// Reading and writing a full settings file (version 3.x, every option). Run by hand in a
// Release build configured with -DKOVA_BENCH=ON:  ./settings_bench [DIR]
// DIR (default: the current directory) is where the file is written; the write includes
// flushing it to the disk, so the figure depends on the file system.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) bench_dir = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
