#pragma once

#include <cstddef>

// True when the bytes are well-formed UTF-8 (no stray continuation bytes, no
// truncated, overlong or surrogate sequences, nothing above U+10FFFF).
// JUCE's UTF-8 character pointer trusts a lead byte and skips the bytes it
// announces, so a truncated sequence at the end of a text walks past the
// terminator: text from outside must pass this check before it becomes a
// juce::String.
bool isValidUtf8 (const char* bytes, std::size_t length) noexcept;
