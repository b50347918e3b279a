/*
 * Summarises a buffer's peak and RMS over its finite samples only, while counting the non-finite
 * ones and keeping the earliest sample index at which any channel holds one.
 */
#include "OutputLevels.h"

#include <cmath>

OutputLevels OutputLevels::measure (const juce::AudioBuffer<float>& audio)
{
    OutputLevels levels;
    double sumOfSquares = 0.0;
    juce::int64 finiteSamples = 0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* samples = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = samples[i];
            if (! std::isfinite (x))
            {
                ++levels.nonFiniteSamples;
                // A sample index, not a position across channels: the smallest over all channels,
                // so a later channel can still lower it.
                if (levels.firstNonFiniteSample < 0 || i < levels.firstNonFiniteSample)
                    levels.firstNonFiniteSample = i;
                continue;
            }
            levels.peak = juce::jmax (levels.peak, std::abs (x));
            sumOfSquares += static_cast<double> (x) * x;
            ++finiteSamples;
        }
    }
    // RMS covers the finite samples of all channels together; a buffer with none gives 0.
    levels.rms = finiteSamples > 0 ? std::sqrt (sumOfSquares / static_cast<double> (finiteSamples)) : 0.0;
    return levels;
}
