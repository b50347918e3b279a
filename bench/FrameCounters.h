#pragma once

#include <benchmark/benchmark.h>

// Reports the time per stereo frame (printed with an SI prefix: "41.2n" is
// 41.2 ns) next to the frame rate, so figures compare across block sizes.
inline void reportPerFrame (benchmark::State& state, double framesPerIteration)
{
    const auto frames = static_cast<double> (state.iterations()) * framesPerIteration;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["time_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
