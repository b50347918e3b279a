#pragma once

#include <juce_core/juce_core.h>

// JUCE's number reader (String::getDoubleValue, var's conversion of strings)
// collects an exponent in an int, which overflows, undefined, on ten or more
// significant exponent digits. Text from states, hosts and the keyboard is
// checked here before that reader sees it.

// Whether the reader would overflow on `text`.
bool hasOverlongExponent (juce::StringRef text) noexcept;

// The reader's value of `text`; where it would overflow, what the number
// means instead: an infinity or a zero of its sign.
double readNumber (juce::StringRef text) noexcept;

// A value typed by a user or handed over as text by a host: readNumber, with
// "nan" read as 0 like any other text that is not a number.
double readTypedNumber (juce::StringRef text) noexcept;
