#pragma once

#include "RenderOptions.h"

// Which files one invocation reads and which it writes.
namespace FileRoles
{
// Why the invocation's outputs cannot be written, or empty: each must be a
// regular file or a new one, none may be a file it reads, and no two may be
// one file, all judged by the files' identity rather than their spelling.
juce::String checkOutputs (const RenderOptions& options);
} // namespace FileRoles
