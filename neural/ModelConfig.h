#pragma once

#include "neural/DSPBase.h"

#include <memory>
#include <vector>

namespace neural
{
// One architecture's parsed configuration: builds the model from the model
// file's flat weight array.
class ModelConfig
{
public:
    virtual ~ModelConfig() = default;
    virtual std::unique_ptr<DSP> create (std::vector<float> weights, double expected_sample_rate) = 0;
};
} // namespace neural
