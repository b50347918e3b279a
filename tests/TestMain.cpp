#include "tests/support/ScopedTemporaryHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The editor tests paint into images and need no display. Without this, JUCE
// would attach to whatever X server answers on :0 (a developer's desktop, or
// the host validation's private Xvfb running in parallel) and die with it.
void detachFromAnyDisplay()
{
    setenv ("DISPLAY", ":65535", 1);
}
} // namespace

int main (int argc, char** argv)
{
    ScopedTemporaryHome home ("lumivelle-test-home");
    detachFromAnyDisplay();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
