#pragma once

#include "neural/Buffer.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

// A tone model at the loader's limits: the longest receptive field, of
// decaying noise, and the given bias, written to `file`.
inline juce::File writeLongestModel (const juce::File& file, float bias)
{
    constexpr int taps = neural::MAX_RECEPTIVE_FIELD;
    std::vector<float> weights;
    juce::Random random (7);
    for (int m = 0; m < taps; ++m)
        weights.push_back ((random.nextFloat() - 0.5f) * std::exp (-6.0f * (float) m / (float) taps));
    weights.push_back (bias);

    const nlohmann::json model { { "version", "0.7.0" },
                                 { "architecture", "Linear" },
                                 { "config", { { "receptive_field", taps }, { "bias", true } } },
                                 { "weights", weights } };
    file.getParentDirectory().createDirectory();
    file.replaceWithText (model.dump());
    return file;
}
