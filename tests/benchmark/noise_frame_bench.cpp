// How close building a noise frame comes to the cost of its 640 rand() calls,
// and how much the one-allocation build saves over growing the frame one
// single-character string at a time. Targets: frame <= 1.2 x floor, naive >=
// 10 x frame.

#include "murkel1.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 20;
constexpr int kGlyphsPerLine = 32;

void Frame(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildNoiseFrame());
    }
}

// The floor: nothing but the draws a frame has to make.
void RandFloor(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kLines * kGlyphsPerLine; ++i) {
            benchmark::DoNotOptimize(std::rand());
        }
    }
}

// The way not to do it: every character becomes a string of its own, and
// every append yields a new, longer copy of the frame.
void NaiveFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::string frame;
        for (int line = 0; line < kLines; ++line) {
            for (int column = 0; column < kGlyphsPerLine; ++column) {
                frame = frame + std::string(1, NoiseGlyph(std::rand()));
            }
            frame = frame + std::string(1, '\n');
        }
        benchmark::DoNotOptimize(frame);
    }
}

// On a shared machine other load only ever adds time, so each figure is the
// best of several repetitions; the median is printed beside it.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void Configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Fastest);
}

BENCHMARK(RandFloor)->Apply(Configure);
BENCHMARK(Frame)->Apply(Configure);
BENCHMARK(NaiveFrame)->Apply(Configure);

// Prints what the console reporter prints, and keeps each benchmark's best
// CPU time to compare them afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                fastest_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const double frame = FastestOf("Frame");
        const double floor = FastestOf("RandFloor");
        const double naive = FastestOf("NaiveFrame");
        if (frame <= 0 || floor <= 0 || naive <= 0) return;  // filtered out
        std::printf("\nbest CPU time per frame: frame %.2f us, 640 x rand() %.2f us, naive %.2f us\n", frame, floor,
                    naive);
        std::printf("frame / floor = %.2f  (target <= 1.2)\n", frame / floor);
        std::printf("naive / frame = %.1f  (target >= 10)\n", naive / frame);
        // Both pay for the same draws; what each adds on top of them is the
        // part the building strategy decides.
        if (frame > floor) {
            std::printf("time above the floor: frame %.2f us, naive %.2f us (%.0f x)\n", frame - floor, naive - floor,
                        (naive - floor) / (frame - floor));
        }
    }

private:
    double FastestOf(const std::string& name) const {
        const auto found = fastest_.find(name);
        return found == fastest_.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
