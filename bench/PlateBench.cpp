#include "dsp/DattorroPlate.h"

#include "bench/FrameCounters.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// The plate alone at its working settings: 48 kHz stereo, blocks of 256 on
// noise. Reports the cost of one stereo frame.
void plateStereoFrames (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    DattorroPlate plate;
    plate.setSize (1.3873616f);
    plate.prepare (sampleRate);
    plate.setDecayTime (3.0f);
    plate.setDamping();
    plate.setLift (0.3f);
    plate.setGlow (0.5f);
    plate.setBandwidth (0.8f);
    plate.setPreDelayMs (20.0f);
    plate.setWidth (1.0f);

    std::mt19937 random (1234);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> sourceLeft (blockSize), sourceRight (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        sourceLeft[(size_t) i] = noise (random);
        sourceRight[(size_t) i] = noise (random);
    }

    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        // Fresh input each block so the output cannot settle into a shortcut.
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        plate.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, blockSize);
}
} // namespace

BENCHMARK (plateStereoFrames)->Unit (benchmark::kMicrosecond);
