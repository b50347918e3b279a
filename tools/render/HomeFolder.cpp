/*
 * Reports, in words for the user, why HOME cannot serve: it is unset, empty, or not an existing
 * folder.
 */
#include "HomeFolder.h"

#include <cstdlib>
#include <filesystem>

std::string HomeFolder::problem()
{
    const char* home = std::getenv ("HOME");
    const std::string whatItHolds = "it names the folder that holds the tone model and the user presets "
                                    "(~/.config/Lumivelle); set it to a folder (an empty one will do)";

    if (home == nullptr || *home == '\0')
        return "HOME is not set: " + whatItHolds;

    std::error_code error;
    // The error_code overload keeps a filesystem failure from throwing; such a failure reads as
    // not a folder.
    if (! std::filesystem::is_directory (home, error))
        return "HOME (" + std::string (home) + ") is not a folder: " + whatItHolds;

    return {};
}
