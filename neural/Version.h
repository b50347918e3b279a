#pragma once

#include <string>

namespace neural
{
const std::string EARLIEST_SUPPORTED_MODEL_FILE_VERSION = "0.5.0";
const std::string LATEST_FULLY_SUPPORTED_MODEL_FILE_VERSION = "0.7.0";

struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    std::string toString() const;
};

// "major.minor.patch"; trailing text after each number is ignored, so
// "0.6.0.1" reads as 0.6.0 and "0.5.1-beta" as 0.5.1.
Version ParseVersion (const std::string& version_string);

// Throws for versions the runtime cannot read; warns once on standard error
// for a newer patch of the latest supported minor version.
void verify_config_version (const std::string& version_string);
} // namespace neural
