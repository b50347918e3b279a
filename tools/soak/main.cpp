// lumivelle-soak: an hour (or --minutes M) of 48 kHz stereo music-like audio
// with long silences and constant parameter automation through the plug-in's
// processor, offline and as fast as it goes. Checks that the output stays
// finite and bounded, that a block costs the same in silence as in music
// (no denormal slowdown in decaying tails) and that memory stays flat.
//
// usage: lumivelle-soak [--minutes M] [--block N] [--seed S]
// Exit status 0 when every check holds, 1 otherwise.

#include "BlockTimes.h"
#include "SoakSignal.h"

#include "core/PluginProcessor.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float outputBound = 16.0f; // +24 dBFS: far above anything the chain should make
constexpr double tailSeconds = 12.0; // the longest decay setting
constexpr double allowedSlowdown = 1.5;
constexpr double allowedGrowthMB = 2.0;

struct Options
{
    double minutes = 60.0;
    int block = 512;
    int seed = 1;
};

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--minutes" && hasValue)
            options.minutes = std::atof (argv[++i]);
        else if (arg == "--block" && hasValue)
            options.block = std::atoi (argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = std::atoi (argv[++i]);
        else
            return false;
    }
    return options.minutes > 0.0 && options.block >= 1 && options.block <= 8192;
}

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;
    return 0.0;
}

// Every parameter sweeps on its own slow cycle, as drawn host automation
// would, and now and then all of them jump at once.
void automate (LumivelleProcessor& processor, double seconds, juce::Random& random, bool jump)
{
    const auto& parameters = processor.getParameters();
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto period = 7.0 + 6.0 * index;
        auto position = (float) (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * seconds / period + index));
        if (jump)
            position = random.nextFloat();
        parameters[index]->setValueNotifyingHost (position);
    }
}

void printTimes (const BlockTimes& times, int block)
{
    std::printf ("  %-26s %8zu blocks  mean %7.1f us  median %7.1f us  p99 %7.1f us  (%.0f ns/frame)\n",
                 times.name.c_str(), times.count(), times.mean() / 1000.0, times.percentile (0.5) / 1000.0,
                 times.percentile (0.99) / 1000.0, times.mean() / block);
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: lumivelle-soak [--minutes M] [--block N] [--seed S]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor (juce::File {}); // no tone model: the chain itself is soaked
    processor.prepareToPlay (sampleRate, options.block);

    const auto totalBlocks = (juce::int64) (options.minutes * 60.0 * sampleRate / options.block);
    BlockTimes busy ("music", (size_t) totalBlocks), tail ("silence, tail (<12 s)", (size_t) totalBlocks),
        deep ("silence, long (>12 s)", (size_t) totalBlocks);

    SoakSignal signal (sampleRate, options.seed);
    juce::Random random (options.seed);
    juce::AudioBuffer<float> buffer (2, options.block);
    juce::MidiBuffer midi;
    long nonFinite = 0;
    float peak = 0.0f;
    double memoryAfterWarmUp = 0.0;
    const auto warmUpBlocks = juce::jmin (totalBlocks / 2, (juce::int64) (60.0 * sampleRate / options.block));
    const auto jumpEvery = (juce::int64) (30.0 * sampleRate / options.block);
    const auto wallStart = std::chrono::steady_clock::now();

    for (juce::int64 block = 0; block < totalBlocks; ++block)
    {
        if (block == warmUpBlocks)
            memoryAfterWarmUp = residentMegabytes();

        const auto seconds = (double) block * options.block / sampleRate;
        automate (processor, seconds, random, block % jumpEvery == jumpEvery - 1);
        const bool sounding = signal.fillNext (buffer);

        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();

        auto& kind = sounding ? busy : (signal.secondsSinceSound() <= tailSeconds ? tail : deep);
        kind.add (elapsed);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < options.block; ++i)
            {
                const auto sample = buffer.getSample (c, i);
                if (! std::isfinite (sample))
                    ++nonFinite;
                else
                    peak = std::max (peak, std::abs (sample));
            }
    }

    const auto memoryAtEnd = residentMegabytes();
    const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();

    std::printf ("lumivelle-soak: %.1f min of audio (%lld blocks of %d) in %.1f s\n", options.minutes,
                 (long long) totalBlocks, options.block, wallSeconds);
    printTimes (busy, options.block);
    printTimes (tail, options.block);
    printTimes (deep, options.block);
    std::printf ("  non-finite samples %ld, peak |output| %.3f (%.1f dBFS)\n", nonFinite, peak,
                 20.0 * std::log10 (std::max (peak, 1.0e-20f)));
    std::printf ("  resident memory %.1f MB after warm-up, %.1f MB at the end\n", memoryAfterWarmUp, memoryAtEnd);

    bool ok = true;
    auto check = [&ok] (bool condition, const char* what)
    {
        std::printf ("  %s: %s\n", condition ? "ok  " : "FAIL", what);
        ok = ok && condition;
    };
    // Medians: on a shared machine, preemption lands in the means.
    const auto slowest = std::max (tail.percentile (0.5), deep.percentile (0.5));
    check (nonFinite == 0, "every output sample finite");
    check (peak < outputBound, "output below +24 dBFS");
    check (busy.count() == 0 || slowest <= allowedSlowdown * busy.percentile (0.5),
           "silent blocks cost no more than 1.5x music blocks");
    check (memoryAtEnd - memoryAfterWarmUp <= allowedGrowthMB, "resident memory grew by at most 2 MB");
    return ok ? 0 : 1;
}
