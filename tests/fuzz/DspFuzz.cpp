// Arbitrary bytes as a session at any sample rate from 8 to 768 kHz: a
// script of blocks of 1 to 8192 samples, input levels from silence to
// +140 dBFS in any shape, and parameter values of any bits (NaN and
// infinities included), sent the way a host may: as a raw value or as a
// normalised one. Whatever the script, every output sample is
// finite and within a fixed multiple of the loudest input so far.

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// The dry path gives 1.26 x its input; the plate's loop gain stays below
// one and the equaliser adds at most 12 dB per bell, so the wet path stays
// well inside this margin over any tail.
constexpr float outputBound = 64.0f;
// Samples per input: enough for long blocks and tails, few enough that the
// target runs fast under the sanitizers. Blocks of 65536 are the unit tests'.
constexpr int samplesPerInput = 8192;

// Reads the script; past its end every read gives zeros.
class Script
{
public:
    Script (const std::uint8_t* bytes, std::size_t count) : data (bytes), size (count) {}

    bool done() const { return position >= size; }

    std::uint8_t byte() { return position < size ? data[position++] : 0; }

    float anyFloat()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = (bits << 8) | byte();
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// One processor serves every run (building one per input would dominate the
// time). Each run starts it from the defaults, prepared afresh, with one
// sample of silence so the last good values it keeps are the defaults too:
// a finding replays on its own.
struct Fixture
{
    FuzzHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor { juce::File {} }; // no tone model
    juce::AudioBuffer<float> buffer { 2, samplesPerInput };
    juce::MidiBuffer midi;

    void startFresh (double sampleRate)
    {
        for (const auto& spec : parameterSpecs)
            processor.parameters.getRawParameterValue (spec.id)->store (spec.defaultValue);
        processor.prepareToPlay (sampleRate, 512);
        juce::AudioBuffer<float> silence (buffer.getArrayOfWritePointers(), 2, 0, 1);
        silence.clear();
        processor.processBlock (silence, midi);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Any rate a session may run at, from telephone rates to 768 kHz: every
// rate-dependent design must hold at each.
double sampleRate (Script& script)
{
    constexpr double rates[] = { 48000.0, 44100.0, 8000.0,   11025.0,  16000.0,
                                 22050.0, 96000.0, 192000.0, 384000.0, 768000.0 };
    return rates[script.byte() % std::size (rates)];
}

// Mostly short blocks (cheap, and where block-boundary faults live), now and
// then a long one.
int blockLength (Script& script)
{
    const auto choice = script.byte();
    if (choice < 200)
        return 1 + choice % 128;
    return 1 << (7 + choice % 7);
}

// 0 (silence) or a level from -120 to +140 dBFS in 1 dB steps.
float inputPeak (Script& script)
{
    const auto level = script.byte();
    return level == 0 ? 0.0f : juce::Decibels::decibelsToGain (static_cast<float> (level) - 116.0f, -1000.0f);
}

float shapeSample (std::uint8_t shape, int i, juce::Random& random)
{
    switch (shape % 4)
    {
        case 0: // noise
            return random.nextFloat() * 2.0f - 1.0f;
        case 1: // DC
            return 1.0f;
        case 2: // square
            return (i / 50) % 2 == 0 ? 1.0f : -1.0f;
        default: // impulses
            return i % 331 == 0 ? 1.0f : 0.0f;
    }
}

// Raw pointers rather than per-sample accessors: the fuzzer traces every
// comparison in this file, and bounds checks per sample would dominate.
void fillInput (juce::AudioBuffer<float>& buffer, int length, float peak, std::uint8_t shape, juce::Random& random)
{
    for (int c = 0; c < 2; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < length; ++i)
            samples[i] = peak * shapeSample (shape, i, random);
    }
}

void moveParameter (LumivelleProcessor& processor, Script& script)
{
    const auto index = static_cast<size_t> (script.byte() % numParameters);
    const auto how = script.byte();
    const auto value = script.anyFloat();
    auto* parameter = processor.getParameters()[static_cast<int> (index)];
    if (how % 2 == 0)
        processor.parameters.getRawParameterValue (parameterSpecs[index].id)->store (value);
    else
        parameter->setValueNotifyingHost (value);
}

// Every output sample finite and within the bound of the loudest input so far.
void checkOutput (const juce::AudioBuffer<float>& block, int step, float loudestInput)
{
    const auto bound = outputBound * loudestInput;
    for (int c = 0; c < 2; ++c)
    {
        const auto* samples = block.getReadPointer (c);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = samples[i];
            if (std::isfinite (x) && std::abs (x) <= bound)
                continue;
            std::fprintf (stderr, "step %d, block of %d, sample %d: %g with loudest input %g\n", step,
                          block.getNumSamples(), i, static_cast<double> (x), static_cast<double> (loudestInput));
            fuzzCheck (std::isfinite (x), "non-finite output");
            fuzzCheck (false, "output beyond its bound");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& processor = f.processor;
    Script script (data, size);
    f.startFresh (sampleRate (script));

    juce::Random random (1);
    float loudestInput = 0.0f;

    // Bounded steps and samples keep every input fast.
    for (int step = 0, samples = 0; step < 64 && samples < samplesPerInput && ! script.done(); ++step)
    {
        for (int moves = script.byte() % 4; moves > 0; --moves)
            moveParameter (processor, script);

        const auto length = juce::jmin (blockLength (script), samplesPerInput - samples);
        samples += length;
        const auto peak = inputPeak (script);
        fillInput (f.buffer, length, peak, script.byte(), random);
        loudestInput = juce::jmax (loudestInput, peak);

        juce::AudioBuffer<float> block (f.buffer.getArrayOfWritePointers(), 2, 0, length);
        processor.processBlock (block, f.midi);

        checkOutput (block, step, loudestInput);
    }
    return 0;
}
