#pragma once

#include "TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>

// Test programs never read or write the real user's folders: JUCE resolves
// the application-data folder (model file, presets) from HOME, so HOME
// points at a private temporary folder for the life of this object. Create
// it before JUCE starts: JUCE reads HOME once.
class ScopedTemporaryHome
{
public:
    explicit ScopedTemporaryHome (const char* prefix) : folder (prefix)
    {
        setenv ("HOME", folder.path.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder.path / ".config").c_str(), 1);
    }

    const std::filesystem::path& path() const noexcept { return folder.path; }

    // Where the plug-in looks for its data (model file, presets).
    std::filesystem::path applicationData() const { return folder.path / ".config" / "Lumivelle"; }

private:
    TemporaryFolder folder;
};
