#pragma once

#include <juce_core/juce_core.h>

// The parameters as users read about them: ID, name, range with unit,
// default and what each does, one per line (for --help, --list-parameters
// and the man pages made from them).
namespace ParameterTable
{
juce::String describe();
}
