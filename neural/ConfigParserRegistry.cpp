/*
 * Keeps one process-wide table from architecture name to parser. Helper objects fill it at
 * start-up and the loader looks names up in it; both a duplicate registration and an unknown name
 * raise runtime_error.
 */
#include "neural/ConfigParserRegistry.h"

#include <stdexcept>
#include <utility>

namespace neural
{
ConfigParserRegistry& ConfigParserRegistry::instance()
{
    // A function-local static is built on first call, so helpers in any translation unit can
    // register during static initialisation.
    static ConfigParserRegistry registry;
    return registry;
}

void ConfigParserRegistry::registerParser (const std::string& name, ConfigParser parser)
{
    if (_parsers.count (name) != 0)
        throw std::runtime_error ("Config parser already registered for: " + name);
    _parsers.emplace (name, std::move (parser));
}

std::unique_ptr<ModelConfig> ConfigParserRegistry::parse (const std::string& name, const nlohmann::json& config,
                                                          double sample_rate) const
{
    const auto entry = _parsers.find (name);
    if (entry == _parsers.end())
        throw std::runtime_error ("No config parser registered for architecture: " + name);
    return entry->second (config, sample_rate);
}

ConfigParserHelper::ConfigParserHelper (const std::string& name, ConfigParser parser)
{
    ConfigParserRegistry::instance().registerParser (name, std::move (parser));
}
} // namespace neural
