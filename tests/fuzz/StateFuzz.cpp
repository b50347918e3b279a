// Arbitrary bytes as a host's saved state. One processor serves every run
// (building one per input would dominate the time); each run starts from the
// defaults and a freshly prepared chain, so a finding replays on its own.

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

namespace
{
constexpr int block = 64;

struct Fixture
{
    FuzzHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor { juce::File() }; // no tone model
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void resetToDefaults (LumivelleProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}

void checkParametersInRange (LumivelleProcessor& processor)
{
    for (const auto& spec : parameterSpecs)
    {
        const auto value = processor.parameters.getRawParameterValue (spec.id)->load();
        fuzzCheck (std::isfinite (value) && value >= spec.start && value <= spec.end, "parameter outside its range");
    }
}

void checkOutputSound (Fixture& f)
{
    juce::Random random (1);
    for (int run = 0; run < 8; ++run)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                f.buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        f.processor.processBlock (f.buffer, f.midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                fuzzCheck (std::abs (f.buffer.getSample (c, i)) < 1000.0f, "output not finite or far out of bounds");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return -1;

    auto& f = fixture();
    resetToDefaults (f.processor);
    f.processor.prepareToPlay (48000.0, block);

    f.processor.setStateInformation (data, static_cast<int> (size));
    checkParametersInRange (f.processor);
    checkOutputSound (f);

    // Whatever was accepted must survive its own save and restore.
    juce::MemoryBlock saved;
    f.processor.getStateInformation (saved);
    f.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    checkParametersInRange (f.processor);
    return 0;
}
