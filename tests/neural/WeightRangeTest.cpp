#include "neural/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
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
} // namespace

// A weight the file can write but a float cannot hold would turn into an
// infinity and make every output sample non-finite: such a file is refused.
TEST (WeightRange, WeightsBeyondFloatRangeAreRefused)
{
    for (const char* weights : { "[1e39, 0, 0]", "[0, -1e39, 0]", "[0, 0, 3.5e38]" })
    {
        neural::dspData record;
        EXPECT_THROW (neural::get_dsp (linearWithWeights (weights), record), std::out_of_range) << weights;
    }
}

TEST (WeightRange, ExtremeFloatsStillLoad)
{
    neural::dspData record;
    auto model = neural::get_dsp (linearWithWeights ("[3.4028234e38, -1e-45, 5e-324]"), record);
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (record.weights[0], std::numeric_limits<float>::max());
}
