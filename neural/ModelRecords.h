#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace neural
{
// Everything read from one model file.
struct dspData
{
    std::string version;
    std::string architecture;
    nlohmann::json config;
    nlohmann::json metadata; // null when the file has none
    std::vector<float> weights;
    double expected_sample_rate = -1.0;
};

// What the builder applies to a freshly created model.
struct ModelMetadata
{
    std::string version;
    double sample_rate = -1.0;
    std::optional<double> loudness;
    std::optional<double> input_level;
    std::optional<double> output_level;
};
} // namespace neural
