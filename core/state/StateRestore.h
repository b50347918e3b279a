#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>

// Replaces the parameter tree's state with a restored one (host state or a
// preset). A parameter the restored state does not name keeps its current
// value: JUCE's replaceState would otherwise reset it to its default,
// because it attaches an empty child for it. The live tree keeps its own
// type whatever the case of the restored root, so later saves and preset
// loads see the canonical one.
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

// No state or preset comes near these; JUCE's XML reader recurses once per
// level, so a deeper document would overflow a host's thread stack.
inline constexpr std::size_t maxStateTextBytes = 1 << 20;
inline constexpr int maxStateNesting = 64;

// Why XML text from outside (a file, a blob) is refused before any parser
// sees it, or empty when it may be parsed. A leading UTF-8 byte-order mark
// is skipped. Refused: text larger or nesting deeper than the limits above,
// text that is not valid UTF-8, a processing instruction after the leading
// declaration (JUCE's reader can loop for ever on one), an incomplete
// reference or a document type declaration (it reads past the end on those).
juce::String whyStateTextIsRefused (const char* text, std::size_t length);

// Parses such text: null when it is refused or does not parse, with the
// reason in whyRefused when given.
std::unique_ptr<juce::XmlElement> parseStateText (const char* text, std::size_t length,
                                                  juce::String* whyRefused = nullptr);

// The same for a file. Only a regular file is read, and never past the limit
// (see readRegularFile): a FIFO, a device or a folder is refused at once.
std::unique_ptr<juce::XmlElement> parseStateFile (const std::filesystem::path& file,
                                                  juce::String* whyRefused = nullptr);
std::unique_ptr<juce::XmlElement> parseStateFile (const juce::File& file, juce::String* whyRefused = nullptr);
