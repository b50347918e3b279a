/*
 * Gives the process a throwaway HOME: the constructor makes a uniquely named folder under the temp
 * directory, points HOME at it and may copy a model file beneath it, and the destructor deletes
 * the whole folder tree. If mkdtemp fails, folder stays empty and nothing is changed.
 */
#include "TemporaryHome.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TemporaryHome::TemporaryHome (const std::string& modelFile)
{
    std::string pattern = (fs::temp_directory_path() / "lumivelle-hostcheck-XXXXXX").string();

    if (mkdtemp (pattern.data()) == nullptr)
        return;

    folder = pattern;
    setenv ("HOME", folder.c_str(), 1);

    if (modelFile.empty())
        return;

    // JUCE resolves the application-data folder as ~/.config.
    const auto target = fs::path (folder) / ".config/Lumivelle/BrellTransformerModeling.tonemodel";
    std::error_code error;
    fs::create_directories (target.parent_path(), error);
    hasModel = ! error && fs::copy_file (modelFile, target, error);
}

TemporaryHome::~TemporaryHome()
{
    std::error_code ignored;

    if (! folder.empty())
        fs::remove_all (folder, ignored);
}
