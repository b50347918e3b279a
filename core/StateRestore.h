#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Replaces the parameter tree's state with a restored one (host state or a
// preset). A parameter the restored state does not name keeps its current
// value: JUCE's replaceState would otherwise reset it to its default,
// because it attaches an empty child for it.
void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored);

// The text reader turns "nan" into a NaN, which no parameter range clamps:
// it would reach the audio thread and stay in the reverb's feedback for
// good. Removes such "value" attributes from the PARAM children, so the
// parameters they name get their defaults, as for a missing value. Anything
// that restores a state tree from text should call this first.
void dropValuesThatAreNotNumbers (juce::ValueTree& restored);

// The XML of a saved state blob: the magic "VC2!", a little-endian signed
// length n, then n bytes of UTF-8 text (a zero byte ends it early). Null for
// a blob that is too short, has another magic, a length of 0 or less, or
// text that parseStateText refuses.
std::unique_ptr<juce::XmlElement> parseSavedState (const void* data, int sizeInBytes);

// Parses XML text from outside (a file, a blob): null when the bytes are not
// valid UTF-8, hold a processing instruction after the leading declaration
// (JUCE's reader can loop for ever on one) or do not parse.
std::unique_ptr<juce::XmlElement> parseStateText (const char* text, std::size_t length);
