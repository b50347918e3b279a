#include "neural/dsp.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace neural
{
namespace
{
// The one architecture this runtime knows. Registered here, next to the
// loader, so that linking the loader from a static library always brings
// the registration with it.
const ConfigParserHelper _register_Linear ("Linear", linear::create_config);

const nlohmann::json& required (const nlohmann::json& document, const char* key)
{
    if (! document.is_object() || ! document.contains (key))
        throw std::runtime_error (std::string ("Model file is missing \"") + key + "\".");
    return document.at (key);
}

// The library converts booleans to numbers too; model files must hold real
// numbers here, so anything else is reported as the library's type error.
double number_as_double (const nlohmann::json& value)
{
    if (! value.is_number())
        throw nlohmann::json::type_error::create (302, std::string ("type must be number, but is ") + value.type_name(),
                                                  &value);
    return value.get<double>();
}

void verify_size (std::uintmax_t size)
{
    if (size > MAX_MODEL_FILE_BYTES)
        throw std::runtime_error ("Model file is larger than " + std::to_string (MAX_MODEL_FILE_BYTES >> 20)
                                  + " MB, the limit for a model file.");
}

// The whole file, refused before it is read when it is larger than any
// model the runtime accepts could be written in.
std::string read_model_text (const std::filesystem::path& model_file)
{
    std::error_code size_error;
    const auto size = std::filesystem::file_size (model_file, size_error);
    if (size_error)
        throw std::runtime_error ("Model file cannot be read: " + size_error.message() + ".");
    verify_size (size);

    std::ifstream stream (model_file, std::ios::binary);
    std::string text (static_cast<size_t> (size), '\0');
    if (! stream.read (text.data(), static_cast<std::streamsize> (size)))
        throw std::runtime_error ("Model file cannot be read.");
    return text;
}

// Copies and comparisons of a JSON value recurse once per level: a file
// nested a few hundred thousand levels deep would overflow the stack of the
// host's thread. Counted on the text, before any value exists.
void verify_nesting (std::string_view text)
{
    int depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : text)
    {
        if (in_string)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"')
            in_string = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > MAX_MODEL_NESTING)
                throw std::runtime_error ("Model file nests deeper than " + std::to_string (MAX_MODEL_NESTING)
                                          + " levels, the limit for a model file.");
        }
        else if (c == ']' || c == '}')
            --depth;
    }
}

std::optional<double> optional_number (const nlohmann::json& metadata, const char* key)
{
    if (! metadata.contains (key) || metadata.at (key).is_null())
        return std::nullopt;
    return number_as_double (metadata.at (key));
}
} // namespace

std::unique_ptr<DSP> get_dsp (const std::filesystem::path& model_file)
{
    dspData scratch;
    return get_dsp (model_file, scratch);
}

std::unique_ptr<DSP> get_dsp (const std::filesystem::path& model_file, dspData& record)
{
    std::error_code status_error;
    if (! std::filesystem::exists (model_file, status_error) || status_error)
        throw std::runtime_error ("Config file doesn't exist!\n");

    return get_dsp_from_text (read_model_text (model_file), record);
}

std::unique_ptr<DSP> get_dsp_from_text (std::string_view text, dspData& record)
{
    verify_size (text.size());
    verify_nesting (text);
    const auto document = nlohmann::json::parse (text);
    return get_dsp (document, record);
}

std::unique_ptr<DSP> get_dsp (const nlohmann::json& document, dspData& record)
{
    auto version = required (document, "version").get<std::string>();
    verify_config_version (version);

    const auto& architecture = required (document, "architecture");
    const auto& config = required (document, "config");
    auto weights = GetWeights (document);

    record.version = std::move (version);
    record.architecture = architecture.get<std::string>();
    record.config = config;
    record.metadata = document.contains ("metadata") ? document.at ("metadata") : nlohmann::json();
    record.weights = std::move (weights);
    record.expected_sample_rate = get_sample_rate_from_model_file (document);

    dspData copy = record;
    return get_dsp (copy);
}

std::unique_ptr<DSP> get_dsp (dspData& record)
{
    verify_config_version (record.version);

    ModelMetadata metadata;
    metadata.version = record.version;
    metadata.sample_rate = record.expected_sample_rate;
    if (! record.metadata.is_null())
    {
        metadata.loudness = optional_number (record.metadata, "loudness");
        metadata.input_level = optional_number (record.metadata, "input_level_dbu");
        metadata.output_level = optional_number (record.metadata, "output_level_dbu");
    }

    auto config =
        ConfigParserRegistry::instance().parse (record.architecture, record.config, record.expected_sample_rate);
    return create_dsp (std::move (config), std::move (record.weights), metadata);
}

std::unique_ptr<DSP> create_dsp (std::unique_ptr<ModelConfig> config, std::vector<float> weights,
                                 const ModelMetadata& metadata)
{
    auto model = config->create (std::move (weights), metadata.sample_rate);
    if (metadata.loudness)
        model->SetLoudness (*metadata.loudness);
    if (metadata.input_level)
        model->SetInputLevel (*metadata.input_level);
    if (metadata.output_level)
        model->SetOutputLevel (*metadata.output_level);
    model->prewarm();
    return model;
}

std::vector<float> GetWeights (const nlohmann::json& document)
{
    if (! document.contains ("weights"))
        throw std::runtime_error ("Corrupted model file is missing weights.");

    auto weights = document.at ("weights").get<std::vector<float>>();
    // A number beyond float range would become an infinity, and the model's
    // output would poison every later stage: the file is corrupt.
    for (const auto& weight : document.at ("weights"))
        if (weight.is_number_float()
            && ! (std::abs (weight.get<double>()) <= double (std::numeric_limits<float>::max())))
            throw std::out_of_range ("Corrupted model file has a weight outside the float range.");
    return weights;
}

double get_sample_rate_from_model_file (const nlohmann::json& document)
{
    if (! document.contains ("sample_rate"))
        return -1.0;
    return number_as_double (document.at ("sample_rate"));
}
} // namespace neural
