// Arbitrary bytes as a host's saved state. One processor serves every run
// (building one per input would dominate the time).

#include "core/PluginProcessor.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProcessorChecks.h"

namespace
{
struct Fixture
{
    FuzzHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    fuzzchecks::FreshProcessor fresh;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& processor = f.fresh.processor;
    f.fresh.startFromDefaults();

    processor.setStateInformation (data, static_cast<int> (size));
    f.fresh.checkSound();
    if (! f.fresh.stateReplaced())
        return 0;

    // Whatever was accepted must survive its own save and restore.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    f.fresh.checkParametersInRange();
    return 0;
}
