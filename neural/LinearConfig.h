#pragma once

#include "neural/ModelConfig.h"

#include <nlohmann/json.hpp>

namespace neural::linear
{
// The largest worst-case gain a model file may give a linear model: the sum
// of its weights' magnitudes (the bias included), the peak output for input
// within ±1. The shipped model's is 1.0; a peak-normalised, exponentially
// decaying noise response as long as the runtime allows sums to a few
// thousand. A model far beyond would only ever overflow the chain after it,
// whose guard then silences every block without anyone being told.
constexpr double MAX_GAIN = 1.0e4;

class LinearConfig : public ModelConfig
{
public:
    int receptive_field = 0;
    bool bias = false;
    int in_channels = 1;
    int out_channels = 1;

    std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) override;
};

// Parser for the "Linear" architecture. The sample rate is part of the
// parser signature every architecture shares; the linear model ignores it.
std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double sample_rate);
} // namespace neural::linear
