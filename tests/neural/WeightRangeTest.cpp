#include "neural/dsp.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
nlohmann::json linearWithWeights (const std::string& weights)
{
    return nlohmann::json::parse (R"({"version": "0.7.0", "architecture": "Linear",
        "config": {"receptive_field": 2, "bias": true}, "weights": )"
                                  + weights + "}");
}

std::string loadFailure (const std::string& weights)
{
    try
    {
        neural::dspData record;
        (void) neural::get_dsp (linearWithWeights (weights), record);
        return {};
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
}
} // namespace

// A weight the file can write but a float cannot hold would turn into an
// infinity; one a float holds can still make the model's output overflow
// the chain after it, whose guard then silences every block and nobody is
// told. Both are refused, with a message saying why.
TEST (WeightRange, WeightsBeyondFloatRangeOrAbsurdGainAreRefused)
{
    const std::string outside = "Corrupted model file has a weight outside the float range.";
    const std::string gain = "Model's worst-case gain (the sum of its weights' magnitudes) is ";
    const std::pair<const char*, std::string> cases[] {
        { "[1e39, 0, 0]", outside },
        { "[0, -1e39, 0]", outside },
        { "[0, 0, 3.5e38]", outside },
        { "[3.4028234e38, 0, 0]", gain + "3.40282e+38, above 10000, the limit for a tone model." },
        { "[1e10, 0, 0]", gain + "1e+10, above 10000, the limit for a tone model." },
        { "[-6000, 4000, 0.5]", gain + "10000.5, above 10000, the limit for a tone model." },
        // The bias counts: it is added to every output sample.
        { "[0, 0, -10001]", gain + "10001, above 10000, the limit for a tone model." },
    };
    for (const auto& [weights, message] : cases)
        EXPECT_EQ (loadFailure (weights), message) << weights;
}

TEST (WeightRange, GainsUpToTheLimitAndTinyWeightsLoad)
{
    for (const char* weights : { "[-6000, 3999.5, 0.5]", "[1e-45, -1e-45, 5e-324]", "[0, 0, 0]" })
        EXPECT_EQ (loadFailure (weights), "") << weights;

    neural::dspData record;
    auto model = neural::get_dsp (linearWithWeights ("[1e-45, 0, 0]"), record);
    EXPECT_EQ (record.weights[0], std::numeric_limits<float>::denorm_min());
}
