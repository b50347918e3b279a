// Cost of the linear tone model alone, in multiply-adds per second: one dot
// product of length R per output sample, blocks of 256 samples.

#include "neural/dsp.h"
#include "tests/support/RandomSignal.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int block_length = 256;


void BM_LinearModel (benchmark::State& state)
{
    const auto receptive_field = static_cast<int> (state.range (0));
    const auto taps = random_signal (static_cast<std::size_t> (receptive_field), 1u);
    neural::Linear model (1, 1, receptive_field, false, taps, 48000.0);

    auto input = random_signal (block_length, 2u);
    std::vector<float> output (block_length);
    float* input_channels[] = { input.data() };
    float* output_channels[] = { output.data() };

    for (auto _ : state)
    {
        model.process (input_channels, output_channels, block_length);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    const double multiply_adds = double (receptive_field) * block_length;
    state.counters["MAC/s"] = benchmark::Counter (multiply_adds * double (state.iterations()), benchmark::Counter::kIsRate);
    // Real-time headroom: how many 48 kHz mono streams one core could run.
    state.counters["x48k"] = benchmark::Counter (double (block_length) * double (state.iterations()) / 48000.0,
                                                 benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_LinearModel)->Arg (16)->Arg (256)->Arg (2048)->Arg (8192);
