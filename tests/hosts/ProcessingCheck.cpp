/*
 * Runs one prepare/process/release round with a stereo noise burst followed by silence, in blocks
 * of varying size. fillInput writes each block by its absolute sample position, processBlock works
 * on the buffer in place, and measureOutput then sorts each output sample into the burst or the
 * tail by the same position. The tail is measured only from 0.1 s after the burst ends.
 */
#include "HostChecks.h"

#include <cmath>

namespace
{
// Output energy before and after the input stops, and whether every sample
// was a finite number.
struct OutputMeasures
{
    // Samples between burstEnd and tailStart count in neither sum.
    double burstSquares = 0.0, tailSquares = 0.0;
    int burstSamples = 0, tailSamples = 0;
    int nonFinite = 0;

    // max(1, …) gives an empty range an RMS of 0 instead of a division by zero.
    double burstRms() const { return std::sqrt (burstSquares / std::max (1, burstSamples)); }
    double tailRms() const { return std::sqrt (tailSquares / std::max (1, tailSamples)); }
};

// Every other block is the full prepared size, the others any size up to
// it, as hosts do around loop points and automation.
int nextBlockSize (int blockIndex, int maxBlockSize, juce::Random& random)
{
    // Even indices give the maximum; odd ones give 1 to maxBlockSize inclusive, since nextInt
    // excludes its bound.
    return blockIndex % 2 == 0 ? maxBlockSize : 1 + random.nextInt (maxBlockSize);
}

void fillInput (juce::AudioBuffer<float>& buffer, int position, int burstEnd, juce::Random& random)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const bool inBurst = position + i < burstEnd;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, inBurst ? 0.5f * (2.0f * random.nextFloat() - 1.0f) : 0.0f);
    }
}

void measureOutput (const juce::AudioBuffer<float>& buffer, int position, int burstEnd, int tailStart,
                    OutputMeasures& measures)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = (double) samples[i];

            // Non-finite samples are counted and kept out of both sums, so a single NaN cannot
            // poison the RMS values.
            if (! std::isfinite (sample))
            {
                ++measures.nonFinite;
                continue;
            }

            if (position + i < burstEnd)
            {
                measures.burstSquares += sample * sample;
                ++measures.burstSamples;
            }
            else if (position + i >= tailStart)
            {
                measures.tailSquares += sample * sample;
                ++measures.tailSamples;
            }
        }
    }
}
} // namespace

void checkProcessing (juce::AudioPluginInstance& plugin, const ProcessingRound& round, juce::Random& random,
                      CheckLog& log)
{
    const auto rate = round.sampleRate;
    // Example: 0.75 s at 48 kHz gives 36000 samples, a burst up to sample 12000 and a tail
    // measured from 16800.
    const auto total = (int) (round.seconds * rate);
    const auto burstEnd = total / 3;
    const auto tailStart = burstEnd + (int) (0.1 * rate); // past the pre-delay and the early reflections

    plugin.prepareToPlay (rate, round.maxBlockSize);

    juce::AudioBuffer<float> buffer (2, round.maxBlockSize);
    juce::MidiBuffer midi;
    OutputMeasures measures;

    for (int position = 0, blockIndex = 0; position < total; ++blockIndex)
    {
        // The last block is cut to what remains, so the round ends exactly at total.
        const auto blockSize = std::min (total - position, nextBlockSize (blockIndex, round.maxBlockSize, random));
        // With reallocation avoided, the buffer only changes its size within the memory allocated
        // for maxBlockSize.
        buffer.setSize (2, blockSize, false, false, true);
        fillInput (buffer, position, burstEnd, random);
        plugin.processBlock (buffer, midi);
        measureOutput (buffer, position, burstEnd, tailStart, measures);
        position += blockSize;
    }

    plugin.releaseResources();

    const auto where =
        juce::String (rate / 1000.0, 1) + " kHz, blocks up to " + juce::String (round.maxBlockSize) + ": ";
    log.expect (measures.nonFinite == 0, where + juce::String (measures.nonFinite) + " output samples not finite");
    log.expect (measures.burstRms() > 1.0e-3,
                where + "no output while the input plays (RMS " + juce::String (measures.burstRms()) + ")");
    // A 3 s decay loses about 10 dB in the first half second of silence.
    log.expect (measures.tailRms() > 0.05 * measures.burstRms(),
                where + "no tail after the input stops (RMS " + juce::String (measures.tailRms()) + " vs "
                    + juce::String (measures.burstRms()) + " while playing)");
}
