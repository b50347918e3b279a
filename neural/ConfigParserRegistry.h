#pragma once

#include "neural/ModelConfig.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace neural
{
using ConfigParser = std::function<std::unique_ptr<ModelConfig> (const nlohmann::json&, double)>;

// Maps an architecture name from a model file to the parser of its
// configuration. Filled during static initialisation, read by the loader.
class ConfigParserRegistry
{
public:
    static ConfigParserRegistry& instance();

    void registerParser (const std::string& name, ConfigParser parser);
    std::unique_ptr<ModelConfig> parse (const std::string& name, const nlohmann::json& config,
                                        double sample_rate) const;

private:
    ConfigParserRegistry() = default;

    std::unordered_map<std::string, ConfigParser> _parsers;
};

// A static instance of this registers an architecture before main runs.
struct ConfigParserHelper
{
    ConfigParserHelper (const std::string& name, ConfigParser parser);
};
} // namespace neural
