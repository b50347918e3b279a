/*
 * Turns a Linear architecture's JSON config into a LinearConfig. It reads receptive_field and bias
 * as required, and the channel counts as optional with 1 as the default. Create then refuses
 * weights whose worst-case gain is too high before building the Linear model.
 */
#include "neural/LinearConfig.h"

#include "neural/Linear.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace neural::linear
{
namespace
{
const nlohmann::json& required (const nlohmann::json& config, const char* key)
{
    // A config that is not an object counts as missing every key.
    if (! config.is_object() || ! config.contains (key))
        throw std::runtime_error (std::string ("Model config is missing \"") + key + "\".");
    return config.at (key);
}

// The JSON library's own int conversion (floats truncated, booleans as 0/1),
// but a number that cannot be an int is an error rather than a wrapped value.
int to_int (const nlohmann::json& value, const char* key)
{
    if (value.is_number())
    {
        const auto number = value.get<double>();
        // The ±1 margins match truncation: 2147483647.9 still truncates to INT_MAX and passes,
        // 2147483648.0 fails, and NaN fails since every comparison with it is false.
        if (! (number > double (std::numeric_limits<int>::min()) - 1.0
               && number < double (std::numeric_limits<int>::max()) + 1.0))
            throw std::out_of_range (std::string ("Model config value \"") + key + "\" is out of range.");
    }
    return value.get<int>();
}

int optional_int (const nlohmann::json& config, const char* key, int fallback)
{
    return config.contains (key) ? to_int (config.at (key), key) : fallback;
}

std::string as_text (double number)
{
    std::ostringstream text;
    text << number;
    return text.str();
}

void verify_gain (const std::vector<float>& weights)
{
    double gain = 0.0;
    for (const auto weight : weights)
        gain += std::abs (double (weight));
    // Written as a negation so that a NaN sum is refused too; weights (0.5, -0.7) give a gain of
    // 1.2.
    if (! (gain <= MAX_GAIN))
        throw std::runtime_error ("Model's worst-case gain (the sum of its weights' magnitudes) is " + as_text (gain)
                                  + ", above " + as_text (MAX_GAIN) + ", the limit for a tone model.");
}
} // namespace

std::unique_ptr<DSP> LinearConfig::create (std::vector<float> weights, double expected_sample_rate)
{
    verify_gain (weights);
    return std::make_unique<Linear> (in_channels, out_channels, receptive_field, bias, weights, expected_sample_rate);
}

std::unique_ptr<ModelConfig> create_config (const nlohmann::json& config, double /*sample_rate*/)
{
    auto parsed = std::make_unique<LinearConfig>();
    parsed->receptive_field = to_int (required (config, "receptive_field"), "receptive_field");
    // Must be a JSON boolean; get<bool> raises a type error for anything else.
    parsed->bias = required (config, "bias").get<bool>();
    parsed->in_channels = optional_int (config, "in_channels", 1);
    parsed->out_channels = optional_int (config, "out_channels", 1);
    return parsed;
}
} // namespace neural::linear
