#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Tests must never read or write the real user's application-data folder:
// JUCE resolves it from HOME, so every run gets a private one.
struct TemporaryHome
{
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivelle-test-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::filesystem::path path;
};
} // namespace

// The editor tests paint into images and need no display. Without this, JUCE
// would attach to whatever X server answers on :0 (a developer's desktop, or
// the host validation's private Xvfb running in parallel) and die with it.
void detachFromAnyDisplay()
{
    setenv ("DISPLAY", ":65535", 1);
}

int main (int argc, char** argv)
{
    TemporaryHome home;
    detachFromAnyDisplay();
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
