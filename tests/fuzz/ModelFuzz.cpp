// Arbitrary bytes as a tone-model file: the loader must either throw or
// return a model that runs, and a model with sane weights must stay finite.

#include "neural/dsp.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int block = 64;

// Weights whose absolute sum is this small cannot overflow on inputs in
// [-1, 1], so a non-finite output would be the runtime's fault.
bool weightsAreSane (const std::vector<float>& weights)
{
    double sum = 0.0;
    for (const auto weight : weights)
    {
        if (! std::isfinite (weight))
            return false;
        sum += std::abs ((double) weight);
    }
    return sum < 1.0e30;
}

void runModel (neural::DSP& model, bool expectFinite)
{
    fuzzCheck (model.NumInputChannels() >= 1 && model.NumOutputChannels() >= 1, "model without channels");

    const auto inputs = static_cast<std::size_t> (model.NumInputChannels());
    const auto outputs = static_cast<std::size_t> (model.NumOutputChannels());
    std::vector<std::vector<float>> in (inputs, std::vector<float> (block)), out (outputs, std::vector<float> (block));
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
        inPointers.push_back (channel.data());
    for (auto& channel : out)
        outPointers.push_back (channel.data());

    model.Reset (48000.0, block);
    for (int run = 0; run < 3; ++run)
    {
        for (auto& channel : in)
            for (int i = 0; i < block; ++i)
                channel[(std::size_t) i] = std::sin (0.1f * (float) (i + run * block));

        // A shorter block too: hosts vary the block length.
        model.process (inPointers.data(), outPointers.data(), run == 1 ? block / 3 : block);

        if (expectFinite)
            for (auto& channel : out)
                for (const auto sample : channel)
                    fuzzCheck (std::isfinite (sample), "non-finite model output from sane weights");
    }
}
// What a load gave, for comparing two ways of loading the same text.
template <typename Load>
std::string outcomeOf (Load&& load)
{
    try
    {
        neural::dspData record;
        auto model = load (record);
        std::string outcome = "loaded " + record.version + " " + record.architecture + " " + record.config.dump() + " "
                              + std::to_string (record.expected_sample_rate) + " "
                              + std::to_string (model->GetLoudness()) + " " + std::to_string (record.weights.size());
        for (const auto weight : record.weights)
            outcome += " " + std::to_string (weight);
        return outcome;
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
}

// The loader reads a file in one pass, building values only for the keys it
// uses; reading the whole document first must give the same model or the
// same error, except where only the one-pass reader has a limit.
void checkAgreesWithTheWholeDocument (std::string_view text)
{
    const auto onePass = outcomeOf ([&] (neural::dspData& record) { return neural::get_dsp_from_text (text, record); });
    if (onePass.find ("the limit for a model file") != std::string::npos)
        return;

    nlohmann::json document;
    try
    {
        document = nlohmann::json::parse (text);
    }
    catch (const nlohmann::json::exception& error)
    {
        fuzzCheck (onePass == error.what(), "one pass read text that does not parse, or failed otherwise");
        return;
    }
    const auto whole = outcomeOf ([&] (neural::dspData& record) { return neural::get_dsp (document, record); });
    fuzzCheck (onePass == whole, "one-pass reading and the whole document disagree");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Through the text entry, so the size and nesting limits are fuzzed too.
    checkAgreesWithTheWholeDocument ({ reinterpret_cast<const char*> (data), size });

    neural::dspData record;
    std::unique_ptr<neural::DSP> model;
    try
    {
        model = neural::get_dsp_from_text ({ reinterpret_cast<const char*> (data), size }, record);
    }
    catch (const std::exception&)
    {
        return 0;
    }

    fuzzCheck (model != nullptr, "loader returned no model and no exception");
    for (const auto weight : record.weights)
        fuzzCheck (std::isfinite (weight), "a model loaded with a non-finite weight");
    runModel (*model, weightsAreSane (record.weights));
    return 0;
}
