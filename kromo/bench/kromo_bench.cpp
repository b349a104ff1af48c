// What the engine waits for on the chroma-key page: automatic set-up, one
// sample operation, backing colour selection and one translation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frames.h"

namespace {

using namespace kromo_test;

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// Many colour blocks with heavy noise: many clusters, many merges.
std::vector<pixeli> many_clusters() {
  std::vector<Block> blocks;
  const Rgb8 colours[] = {{210, 40, 40}, {220, 200, 40}, {30, 50, 200}, {200, 150, 120}, {90, 90, 90},
                          {250, 250, 250}, {10, 10, 10}, {140, 60, 200}, {60, 160, 160}, {30, 120, 40}};
  for (int i = 0; i < 10; ++i) {
    const int x = (i % 5) * 90 + 10;
    const int y = (i / 5) * 120 + 20;
    blocks.push_back({x, y, x + 70, y + 90, colours[i]});
  }
  return make_frame(kWidth, kHeight, kGreen, blocks, 40, 3);
}

void AutoCompute(benchmark::State& state, std::vector<pixeli> frame) {
  std::vector<double> work = work_buffer();
  std::vector<pixeli> scratch(frame.size());
  PBSetup s;
  for (auto _ : state) {
    const int r = s.P_Op_AutoCompute(0.0f, 0.0f, kWidth, kHeight, frame.data(), 1, scratch.data(), work.data(),
                                     kWorkSize);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(AutoCompute, green_scene, green_scene(kWidth, kHeight, 8))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AutoCompute, noisy_many_clusters, many_clusters())->Unit(benchmark::kMillisecond);

// A plain pass over the same frame and work buffer: read every pixel, write
// the whole work buffer. The set-up's figures are compared against it, since
// this machine's speed depends on what else runs on it.
void MemoryPass(benchmark::State& state) {
  const std::vector<pixeli> frame = green_scene(kWidth, kHeight, 8);
  std::vector<double> work = work_buffer();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const pixeli& p : frame) sum += static_cast<uint32_t>(p.R + p.G + p.B);
    memset(work.data(), static_cast<int>(sum & 1u), work.size() * sizeof(double));
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemoryPass)->Unit(benchmark::kMillisecond);

void AutoComputeBGR8(benchmark::State& state) {
  std::vector<unsigned char> packed = to_bgr8(green_scene(kWidth, kHeight, 8));
  std::vector<double> work = work_buffer();
  PBSetup s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.P_Op_AutoCompute_BGR8bit(0.0f, 0.0f, kWidth, kHeight, packed.data(), work.data(),
                                                        kWorkSize));
  }
}
BENCHMARK(AutoComputeBGR8)->Unit(benchmark::kMillisecond);

PBSetup green_setup() {
  PBSetup s;
  const pixeli green = {40 << 8, 200 << 8, 60 << 8, 0};
  s.P_Op_Select_BG_Color(&green, 1, 1);
  return s;
}

// 10,000 samples of the red subject with noise: every one is shrunk off.
void SampleOperation(benchmark::State& state) {
  const std::vector<pixeli> samples = make_frame(100, 100, kRed, {}, 20, 5);
  const PBSetup start = green_setup();
  for (auto _ : state) {
    state.PauseTiming();
    PBSetup s = start;
    std::vector<pixeli> list = samples;
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.P_Op_Clean_FG_Noise(list.data(), 100, 100));
  }
}
BENCHMARK(SampleOperation)->Unit(benchmark::kMillisecond);

void SampleOperationMedian(benchmark::State& state) {
  const std::vector<pixeli> samples = make_frame(100, 100, kGreen, {}, 20, 6);
  PBSetup start = green_setup();
  start.P_Param_Median_Sampling(1);
  for (auto _ : state) {
    state.PauseTiming();
    PBSetup s = start;
    std::vector<pixeli> list = samples;
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.P_Op_Clean_BG_Noise(list.data(), 100, 100));
  }
}
BENCHMARK(SampleOperationMedian)->Unit(benchmark::kMillisecond);

// A green a step brighter each time: the library keeps what it worked out for
// the last few backing colours, and this times the pass itself.
void BackingSelection(benchmark::State& state) {
  PBSetup s;
  pixeli green = {40 << 8, 200 << 8, 60 << 8, 0};
  for (auto _ : state) {
    green.G = static_cast<uint16_t>(green.G + 1);
    benchmark::DoNotOptimize(s.P_Op_Select_BG_Color(&green, 1, 1));
  }
}
BENCHMARK(BackingSelection)->Unit(benchmark::kMillisecond);

// The same green again: what is kept from the selection before.
void BackingSelectionAgain(benchmark::State& state) {
  PBSetup s;
  const pixeli green = {40 << 8, 200 << 8, 60 << 8, 0};
  for (auto _ : state) benchmark::DoNotOptimize(s.P_Op_Select_BG_Color(&green, 1, 1));
}
BENCHMARK(BackingSelectionAgain)->Unit(benchmark::kMillisecond);

void Translation(benchmark::State& state) {
  PBSetup s = green_setup();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.P_Op_Translate_Begin());
    benchmark::DoNotOptimize(s.P_Op_Translate_Finish());
  }
}
BENCHMARK(Translation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
