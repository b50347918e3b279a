// Cost of the linear tone model alone, per frame, in direct and partitioned
// form, blocks of 256 samples. MAC/s counts the direct form's multiply-adds
// (R per sample) for either form, so it reads as a speed-up factor.

#include "neural/dsp.h"
#include "tests/support/RandomSignal.h"

#include "bench/FrameCounters.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int block_length = 256;

void linearModel (benchmark::State& state, neural::Linear::Form form)
{
    const auto receptive_field = static_cast<int> (state.range (0));
    const auto taps = random_signal (static_cast<std::size_t> (receptive_field), 1u);
    neural::Linear model (1, 1, receptive_field, false, taps, 48000.0, form);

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

    reportPerFrame (state, block_length);
    const double multiply_adds = double (receptive_field) * block_length;
    state.counters["MAC/s"] =
        benchmark::Counter (multiply_adds * double (state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LinearDirect (benchmark::State& state)
{
    linearModel (state, neural::Linear::Form::direct);
}

void BM_LinearPartitioned (benchmark::State& state)
{
    linearModel (state, neural::Linear::Form::partitioned);
}
} // namespace

BENCHMARK (BM_LinearDirect)->Arg (48)->Arg (256)->Arg (2048)->Arg (8192)->Arg (65536);
BENCHMARK (BM_LinearPartitioned)->Arg (48)->Arg (256)->Arg (2048)->Arg (8192)->Arg (65536);
