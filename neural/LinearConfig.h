#pragma once

#include "neural/ModelConfig.h"

#include <nlohmann/json.hpp>

namespace neural::linear
{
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
