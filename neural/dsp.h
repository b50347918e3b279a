#pragma once

// The tone-model runtime: models, their configurations and the loader that
// turns a model file into a ready model.

#include "neural/Buffer.h"
#include "neural/ConfigParserRegistry.h"
#include "neural/DSPBase.h"
#include "neural/Linear.h"
#include "neural/LinearConfig.h"
#include "neural/ModelConfig.h"
#include "neural/ModelRecords.h"
#include "neural/Version.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <nlohmann/json.hpp>
#include <vector>

namespace neural
{
// Far above any real model (the longest weights the runtime accepts take a
// few MB as text), and small enough that reading a file is quick.
constexpr std::uintmax_t MAX_MODEL_FILE_BYTES = std::uintmax_t (32) << 20;
// Model files nest three or four levels deep.
constexpr int MAX_MODEL_NESTING = 64;

// Every loader failure is an exception: nothing is returned half-built.
std::unique_ptr<DSP> get_dsp (const std::filesystem::path& model_file);
std::unique_ptr<DSP> get_dsp (const std::filesystem::path& model_file, dspData& record);
// A model file's text, with the same size and nesting limits as a file.
std::unique_ptr<DSP> get_dsp_from_text (std::string_view text, dspData& record);
std::unique_ptr<DSP> get_dsp (const nlohmann::json& document, dspData& record);
// Moves the weights out of the record.
std::unique_ptr<DSP> get_dsp (dspData& record);

// Creates the model, applies the metadata and prewarms it.
std::unique_ptr<DSP> create_dsp (std::unique_ptr<ModelConfig> config, std::vector<float> weights,
                                 const ModelMetadata& metadata);

std::vector<float> GetWeights (const nlohmann::json& document);
// -1.0 when the file names no sample rate.
double get_sample_rate_from_model_file (const nlohmann::json& document);
} // namespace neural
