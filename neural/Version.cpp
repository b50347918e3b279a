/*
 * Parses model-file version strings into three non-negative integers and checks them against the
 * supported range. Versions below the earliest throw with advice to convert or update. A newer
 * patch of the latest supported major and minor version is accepted with a warning on standard
 * error.
 */
#include "neural/Version.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace neural
{
namespace
{
int parse_component (const std::string& field, const std::string& version_string)
{
    try
    {
        // std::stoi skips leading whitespace and stops at the first non-digit, so "1-beta" gives
        // 1, while an empty field throws.
        return std::stoi (field);
    }
    catch (const std::invalid_argument&)
    {
        // Both library errors are rethrown carrying the whole version string.
        throw std::invalid_argument ("Invalid version string: " + version_string);
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range ("Version string out of range: " + version_string);
    }
}

bool is_below (const Version& a, const Version& b)
{
    // Compares major, then minor, then patch: 0.4.9 is below 0.5.0.
    return std::tie (a.major, a.minor, a.patch) < std::tie (b.major, b.minor, b.patch);
}
} // namespace

std::string Version::toString() const
{
    return std::to_string (major) + "." + std::to_string (minor) + "." + std::to_string (patch);
}

Version ParseVersion (const std::string& version_string)
{
    std::istringstream stream (version_string);
    std::string major, minor, patch;
    // A missing dot leaves later fields empty, so "1.2" fails on its patch.
    std::getline (stream, major, '.');
    std::getline (stream, minor, '.');
    std::getline (stream, patch);

    Version version;
    version.major = parse_component (major, version_string);
    version.minor = parse_component (minor, version_string);
    version.patch = parse_component (patch, version_string);
    // stoi accepts a minus sign, so negative components are refused here.
    if (version.major < 0 || version.minor < 0 || version.patch < 0)
        throw std::invalid_argument ("Negative version component: " + version_string);
    return version;
}

void verify_config_version (const std::string& version_string)
{
    const Version version = ParseVersion (version_string);
    const Version latest = ParseVersion (LATEST_FULLY_SUPPORTED_MODEL_FILE_VERSION);
    const Version earliest = ParseVersion (EARLIEST_SUPPORTED_MODEL_FILE_VERSION);

    if (is_below (version, earliest))
        throw std::runtime_error (
            "Model config is an unsupported version " + version_string + ". The earliest supported version is "
            + earliest.toString()
            + ". Try either converting the model to a more recent version, or update your version of the plugin.");

    if (version.major > latest.major || version.minor > latest.minor)
        throw std::runtime_error ("Model config is an unsupported version " + version_string
                                  + ". The latest fully-supported version is " + latest.toString());

    // E.g. 0.7.3 against 0.7.0 only prints a warning and returns.
    if (version.major == latest.major && version.minor == latest.minor && version.patch > latest.patch)
        std::cerr << "Model config is a partially-supported version " << version_string
                  << ". The latest fully-supported version is " << latest.toString()
                  << ". Continuing with partial support." << std::endl;
}
} // namespace neural
