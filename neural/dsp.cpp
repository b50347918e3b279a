#include "neural/dsp.h"

#include "neural/ModelText.h"
#include "neural/RegularFile.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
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

std::string too_large_message()
{
    return "Model file is larger than " + std::to_string (MAX_MODEL_FILE_BYTES >> 20)
           + " MB, the limit for a model file.";
}

// The whole file; anything but a regular file within the size limit is
// refused before it is read.
std::string read_model_text (const std::filesystem::path& model_file)
{
    auto file = read_regular_file (model_file, MAX_MODEL_FILE_BYTES);
    switch (file.outcome)
    {
        case FileText::Outcome::read:
            return std::move (file.text);
        case FileText::Outcome::missing:
            throw std::runtime_error ("Config file doesn't exist!\n");
        case FileText::Outcome::not_regular:
            throw std::runtime_error ("Model file is " + file.kind + ", not a regular file.");
        case FileText::Outcome::too_large:
            throw std::runtime_error (too_large_message());
        case FileText::Outcome::unreadable:
            break;
    }
    throw std::runtime_error ("Model file cannot be read.");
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

// The record's fields from a document, checked in the loader's order.
template <typename TakeWeights>
void fill_record (const nlohmann::json& document, TakeWeights take_weights, dspData& record)
{
    auto version = required (document, "version").get<std::string>();
    verify_config_version (version);

    const auto& architecture = required (document, "architecture");
    const auto& config = required (document, "config");
    auto weights = take_weights();

    record.version = std::move (version);
    record.architecture = architecture.get<std::string>();
    record.config = config;
    record.metadata = document.contains ("metadata") ? document.at ("metadata") : nlohmann::json();
    record.weights = std::move (weights);
    record.expected_sample_rate = get_sample_rate_from_model_file (document);
}

// Only what the loader reads becomes a value (see ModelText): the time and
// memory a text costs follow its length, whatever it holds.
void read_record (std::string_view text, dspData& record)
{
    if (text.size() > MAX_MODEL_FILE_BYTES)
        throw std::runtime_error (too_large_message());
    verify_nesting (text);
    auto parsed = parse_model_text (text);
    fill_record (
        parsed.document, [&parsed] { return parsed.weights.take(); }, record);
}
} // namespace

std::unique_ptr<DSP> get_dsp (const std::filesystem::path& model_file)
{
    // Nobody keeps this record: its weights move into the model uncopied,
    // and the text is gone before the model is built.
    dspData scratch;
    read_record (read_model_text (model_file), scratch);
    return get_dsp (scratch);
}

std::unique_ptr<DSP> get_dsp (const std::filesystem::path& model_file, dspData& record)
{
    return get_dsp_from_text (read_model_text (model_file), record);
}

std::unique_ptr<DSP> get_dsp_from_text (std::string_view text, dspData& record)
{
    read_record (text, record);
    dspData copy = record;
    return get_dsp (copy);
}

std::unique_ptr<DSP> get_dsp (const nlohmann::json& document, dspData& record)
{
    fill_record (
        document, [&document] { return GetWeights (document); }, record);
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
