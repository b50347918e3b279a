#pragma once

// Minimal 32-bit float WAV reading and writing for the LV2 test host, which
// deliberately shares no code with the plug-in or JUCE.

#include <string>
#include <vector>

struct FloatWav
{
    int channels = 0;
    double sampleRate = 0.0;
    std::vector<std::vector<float>> samples; // [channel][frame]

    size_t frames() const { return samples.empty() ? 0 : samples[0].size(); }

    // Returns an error text, or empty.
    std::string read (const std::string& path);
    std::string write (const std::string& path) const;
};
