#pragma once

#include <cstddef>
#include <random>
#include <vector>

// Uniform noise in [-1, 1], reproducible from its seed; plain C++ so the
// model runtime's JUCE-free tests can use it too.
inline std::vector<float> random_signal (std::size_t length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values (length);
    for (auto& value : values)
        value = distribution (generator);
    return values;
}
