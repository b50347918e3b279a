#pragma once

#include <string>

// Points HOME at a fresh folder for the life of the object, so the plug-in
// reads its model file and writes its presets there, never in the user's
// folders. Optionally installs a model file where the plug-in looks for it.
class TemporaryHome
{
public:
    explicit TemporaryHome (const std::string& modelFile);
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    bool isReady() const noexcept { return ! folder.empty(); }
    bool installedModel() const noexcept { return hasModel; }

private:
    std::string folder;
    bool hasModel = false;
};
