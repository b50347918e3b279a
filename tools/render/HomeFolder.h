#pragma once

#include <string>

// The plug-in's files (tone model, user presets) live under HOME. Without
// HOME, JUCE would quietly fall back to the account's home from the password
// database, which is rarely what a script that cleared HOME meant.
namespace HomeFolder
{
// Why HOME cannot serve, or an empty string when it can. A HOME that cannot
// be written is fine: the render tool only reads from it.
std::string problem();
} // namespace HomeFolder
