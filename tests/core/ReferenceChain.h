/*
 * prepare must be called before process. process then runs, in order: a right-channel fill from
 * the left when the right is near silent, a copy of the dry input, the reference plate, a fixed
 * 0.35 gain, the piecewise equaliser and the ducked mix. Parameters are read from the tree on
 * every call, so a change takes effect at the next process. The OutputEQ member holds the designs
 * and follows the signal itself; after each piece its coefficients are written into the eight JUCE
 * filters, one per section per channel.
 */
#pragma once

#include "core/Parameters.h"
#include "dsp/OutputEQ.h"
#include "tests/dsp/ReferencePlate.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

// The whole chain written the plain way, sample by sample, to check the
// processor's block-wise one: the plain reference plate, JUCE's IIR filters
// one sample and one section at a time, and the ducked mix as one loop. It
// reads the same raw parameter values the processor reads. The equaliser's
// designs come from an OutputEQ run alongside (how they are derived is not
// what this compares); they are applied through JUCE's own filters.
class ReferenceChain
{
public:
    // Keeps a reference, so the tree must outlive the chain.
    explicit ReferenceChain (juce::AudioProcessorValueTreeState& tree) : parameters (tree) {}

    void prepare (double sampleRate)
    {
        fs = sampleRate;
        plate.prepare (sampleRate);
        designs.prepare (sampleRate);
        // Each filter gets its own Coefficients object, which equalisePiece later overwrites in
        // place.
        for (auto* channel : { &left, &right })
            for (size_t k = 0; k < channel->size(); ++k)
            {
                (*channel)[k].coefficients = new Coefficients (designs.getCoefficients (sectionAt (k)));
                (*channel)[k].reset();
            }

        // Mix changes ramp over 50 ms, which is 2400 steps at 48 kHz.
        mixSmoothed.reset ((int) std::floor (0.05 * sampleRate));
        // One-pole coefficients with 12 ms and 250 ms time constants. At 48 kHz, attack ≈ 1 -
        // exp(-1/576) ≈ 0.00174 and release ≈ 1 - exp(-1/12000) ≈ 0.0000833.
        attack = 1.0f - std::exp (-1.0f / (0.012f * (float) sampleRate));
        release = 1.0f - std::exp (-1.0f / (0.25f * (float) sampleRate));
        envelope = 0.0f;

        plate.setSize (plateSize);
        applyPlateParameters();
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        const int channels = buffer.getNumChannels();
        const int n = buffer.getNumSamples();

        // A right channel whose every sample has magnitude at most 1e-7 counts as empty and is
        // replaced by the left, so a mono source feeds both plate inputs.
        if (channels >= 2 && n >= 1)
        {
            bool quiet = true;
            for (int i = 0; i < n; ++i)
                quiet = quiet && std::abs (buffer.getSample (1, i)) <= 1.0e-7f;
            if (quiet)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (1, i, buffer.getSample (0, i));
        }

        // Copied before the plate processes the buffer in place; the copy feeds both the mix and
        // the envelope.
        juce::AudioBuffer<float> dry;
        dry.makeCopyOf (buffer);

        const float m = raw (ParameterIDs::dryWet) / 100.0f;
        applyPlateParameters();
        // With a single channel, both plate pointers refer to channel 0.
        if (n >= 1 && channels >= 1)
            plate.process (buffer.getWritePointer (0), buffer.getWritePointer (channels >= 2 ? 1 : 0), n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, buffer.getSample (c, i) * 0.35f);

        equalise (buffer);

        mixSmoothed.setTargetValue (m);
        for (int i = 0; i < n; ++i)
        {
            const float v = mixSmoothed.getNextValue();
            float a = std::abs (dry.getSample (0, i));
            if (channels >= 2)
                a = std::max (a, std::abs (dry.getSample (1, i)));
            // The envelope rises at the attack rate when the dry peak exceeds it and falls at the
            // release rate otherwise.
            envelope += (a - envelope) * (a <= envelope ? release : attack);
            // At envelope 0 the wet gain is 1.87; at envelope 1 it is 0.88 * 1.87 ≈ 1.65. It
            // reaches 0 once the envelope gets to about 8.33.
            const float duck = std::max (0.0f, 1.0f - 0.12f * envelope) * 1.87f;
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i,
                                  ((1.0f - v) * dry.getSample (c, i) + v * duck * buffer.getSample (c, i)) * 1.2589f);
        }
    }

private:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    static constexpr float plateSize = 1.3873616f;

    // Gives the order in which sections are applied; k must be below 4.
    static OutputEQ::Section sectionAt (size_t k)
    {
        constexpr OutputEQ::Section order[] = { OutputEQ::Section::highPass, OutputEQ::Section::lowMid,
                                                OutputEQ::Section::highMid, OutputEQ::Section::lowPass };
        return order[k];
    }

    float raw (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

    void applyPlateParameters()
    {
        plate.setDecayTime (raw (ParameterIDs::fly));
        plate.setDamping();
        plate.setLift (raw (ParameterIDs::reverbLift) / 100.0f);
        plate.setGlow (raw (ParameterIDs::reverbGlow) / 100.0f);
        plate.setBandwidth (raw (ParameterIDs::reverbBandwidth) / 100.0f);
        plate.setPreDelayMs (raw (ParameterIDs::reverbPreDelay));
        plate.setWidth (raw (ParameterIDs::reverbWidth) / 100.0f);
    }

    // While a frequency glides, the block goes through in pieces of
    // OutputEQ::glideSamples, each with its own step.
    void equalise (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        int start = 0;
        // Being a do-while, this runs designs.update once even for an empty block. While a
        // frequency glides, the block is cut into glideSamples pieces; once the designs are at
        // rest, the remainder goes through in one piece.
        do
        {
            const int piece = std::min (n - start, OutputEQ::glideSamples);
            designs.update ({ raw (ParameterIDs::reverbHighPass), raw (ParameterIDs::eqLowMidFreq),
                              raw (ParameterIDs::eqLowMidGain), raw (ParameterIDs::eqLowMidQ),
                              raw (ParameterIDs::eqLowPassFreq) },
                            piece);
            const int length = designs.isGliding() ? piece : n - start;
            equalisePiece (buffer, start, length);
            start += length;
        } while (start < n);
    }

    void equalisePiece (juce::AudioBuffer<float>& buffer, int start, int length)
    {
        // Its states follow the signal too, since whether a long move glides
        // depends on whether a section is at rest.
        juce::AudioBuffer<float> alongside (buffer.getNumChannels(), length);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            alongside.copyFrom (c, 0, buffer, c, start, length);
        // Runs the equaliser on a copy so its internal states advance with the signal; the output
        // itself comes from the JUCE filters below.
        designs.process (alongside);
        for (auto* channel : { &left, &right })
            for (size_t k = 0; k < channel->size(); ++k)
                *(*channel)[k].coefficients = designs.getCoefficients (sectionAt (k));

        // Only the first two channels are filtered; any further channel keeps its unequalised
        // samples.
        for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
            for (int i = start; i < start + length; ++i)
            {
                float x = buffer.getSample (c, i);
                for (auto& section : c == 0 ? left : right)
                    x = section.processSample (x);
                buffer.setSample (c, i, x);
            }
    }

    juce::AudioProcessorValueTreeState& parameters;
    double fs = 44100.0;
    ReferencePlate plate;
    OutputEQ designs;
    std::array<juce::dsp::IIR::Filter<float>, 4> left, right;
    // Starts at 1, and the reset in prepare keeps it there, so the first block ramps from fully
    // wet toward the mix parameter.
    juce::SmoothedValue<float> mixSmoothed { 1.0f };
    float envelope = 0.0f, attack = 0.0f, release = 0.0f;
};
