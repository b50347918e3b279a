// Arbitrary bytes as a host's saved state. One processor serves every run
// (building one per input would dominate the time); each run starts from the
// defaults and a freshly prepared chain, so a finding replays on its own.

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProcessorChecks.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return -1;

    auto& f = fixture();
    resetToDefaults (f.processor);
    f.processor.prepareToPlay (48000.0, block);

    f.processor.setStateInformation (data, static_cast<int> (size));
    fuzzchecks::checkParametersInRange (f.processor);
    fuzzchecks::checkOutputSound (f.processor, f.buffer, f.midi);

    // Whatever was accepted must survive its own save and restore.
    juce::MemoryBlock saved;
    f.processor.getStateInformation (saved);
    f.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    fuzzchecks::checkParametersInRange (f.processor);
    return 0;
}
