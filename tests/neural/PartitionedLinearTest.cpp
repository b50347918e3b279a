/*
 * Checks the partitioned form of neural::Linear against a direct convolution summed in double
 * precision. It covers receptive fields from 1 to 65536, with and without a bias, and block
 * sequences that include blocks longer than the 512 passed to Reset. make_model builds a one-in,
 * one-out model from taps plus an optional bias appended to the taps. run_in_pattern feeds the
 * input through run() in cycling block lengths and joins the pieces, so each test compares one
 * continuous output stream. Further tests check that power-of-two weight scaling scales the output
 * bit for bit, and that two channels keep separate histories.
 */
#include "RunModel.h"
#include "neural/dsp.h"
#include "tests/support/RandomSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Form = neural::Linear::Form;
// 3/8 is exact in float, so the bias-only output can be compared with EXPECT_EQ against 0.375f.
constexpr float bias_weight = 0.375f;

neural::Linear make_model (int receptive_field, const std::vector<float>& taps, bool bias, Form form)
{
    // The weight list is the taps followed, when bias is set, by the bias as its last entry:
    // receptive_field 2 with taps {a, b} gives {a, b, 0.375}.
    auto weights = taps;
    if (bias)
        weights.push_back (bias_weight);
    return neural::Linear (1, 1, receptive_field, bias, weights, 48000.0, form);
}

// Runs `input` through the model in consecutive blocks whose lengths cycle
// through `pattern`.
std::vector<float> run_in_pattern (neural::DSP& model, const std::vector<float>& input, const std::vector<int>& pattern)
{
    std::vector<float> output;
    output.reserve (input.size());
    std::size_t start = 0;
    for (std::size_t block = 0; start < input.size(); ++block)
    {
        // The last block is cut to what remains: 10 samples with pattern {3, 5000} run as one
        // block of 3 and one of 7.
        const auto length = std::min (static_cast<std::size_t> (pattern[block % pattern.size()]), input.size() - start);
        const auto piece =
            run (model, std::vector<float> (input.begin() + static_cast<std::ptrdiff_t> (start),
                                            input.begin() + static_cast<std::ptrdiff_t> (start + length)));
        output.insert (output.end(), piece.begin(), piece.end());
        start += length;
    }
    return output;
}

float peak_of (const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (const float sample : signal)
        peak = std::max (peak, std::abs (sample));
    return peak;
}

// Long enough for every stage's partitions to see input and for the
// largest stage to run several times.
std::size_t input_length_for (int receptive_field)
{
    const auto layout = neural::Linear::partition_layout (receptive_field);
    // Short filters may have no stages, and then 64 is used as the largest size. With a last stage
    // of 1024 and a receptive field of 4096, the input is 4096 + 3072 + 1000 = 8168 samples.
    const int largest = layout.stages.empty() ? 64 : layout.stages.back().size;
    return static_cast<std::size_t> (receptive_field + 3 * largest + 1000);
}

struct BlockPattern
{
    const char* name;
    std::vector<int> lengths;
};

// The model is prepared for blocks of 512; the last two patterns go beyond.
const std::vector<BlockPattern> block_patterns {
    { "1", { 1 } },     { "7", { 7 } },       { "64", { 64 } },
    { "512", { 512 } }, { "4096", { 4096 } }, { "uneven, beyond announced", { 3, 5000, 512, 1, 777, 16385, 63 } },
};
} // namespace

// The reference is the direct sum in double precision: with 65 536 taps of
// full-scale noise the single-precision direct form is itself about 2e-6 of
// the peak away from it, several times further than the partitioned form.
TEST (PartitionedLinear, AgreesWithTheDirectFormForEveryLengthAndBlock)
{
    for (const int receptive_field : { 1, 2, 47, 48, 64, 65, 255, 256, 1000, 4096, 65536 })
    {
        const auto taps = random_signal (static_cast<std::size_t> (receptive_field), 11u);
        const auto input = random_signal (input_length_for (receptive_field), 12u);
        const auto direct_sums = reference_sums (taps, input);

        for (const bool bias : { false, true })
        {
            const auto expected = with_bias (direct_sums, bias ? bias_weight : 0.0f);
            // The limit is relative to the output's peak: a peak of 40 allows an error of 4e-5 at
            // any sample.
            const float tolerance = 1.0e-6f * peak_of (expected);

            for (const auto& pattern : block_patterns)
            {
                SCOPED_TRACE ("R " + std::to_string (receptive_field) + (bias ? " with bias" : "") + ", blocks "
                              + pattern.name);
                // A fresh model for each pattern, so no history from the previous pattern reaches
                // this one.
                auto partitioned = make_model (receptive_field, taps, bias, Form::partitioned);
                partitioned.Reset (48000.0, 512);
                const auto output = run_in_pattern (partitioned, input, pattern.lengths);

                ASSERT_EQ (output.size(), expected.size());
                float worst = 0.0f;
                std::size_t worst_index = 0;
                for (std::size_t i = 0; i < output.size(); ++i)
                    if (const float error = std::abs (output[i] - expected[i]); ! (error <= worst))
                        worst = error, worst_index = i;
                EXPECT_LE (worst, tolerance)
                    << "largest error at sample " << worst_index << ", peak " << peak_of (expected);
            }
        }
    }
}

// Weights at the extremes a model file may hold: the transforms see them
// scaled into range, so the output scales exactly with the weights instead
// of overflowing or sinking into denormals.
TEST (PartitionedLinear, ExtremeWeightsScaleTheOutputExactly)
{
    constexpr int receptive_field = neural::MAX_RECEPTIVE_FIELD;
    const auto taps = random_signal (receptive_field, 21u);
    const auto input = random_signal (40000, 22u);

    auto plain = make_model (receptive_field, taps, false, Form::automatic);
    // At MAX_RECEPTIVE_FIELD the automatic form must choose the partitioned path, which is the one
    // under test here.
    ASSERT_TRUE (plain.IsPartitioned());
    const auto reference = run_in_pattern (plain, input, { 256 });

    for (const int exponent : { 110, -110 })
    {
        auto scaled_taps = taps;
        for (auto& tap : scaled_taps)
            tap = std::ldexp (tap, exponent);
        auto scaled = make_model (receptive_field, scaled_taps, false, Form::automatic);
        const auto output = run_in_pattern (scaled, input, { 256 });
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], std::ldexp (reference[i], exponent)) << "2^" << exponent << ", sample " << i;
    }

    // All-zero taps with a bias leave only the bias, 0.375 on every sample from the first.
    auto silent = make_model (receptive_field, std::vector<float> (receptive_field, 0.0f), true, Form::automatic);
    const auto only_bias = run_in_pattern (silent, input, { 256 });
    EXPECT_EQ (only_bias, std::vector<float> (input.size(), 0.375f));
}

// Channels share the filter but never each other's history.
TEST (PartitionedLinear, ChannelsAreFilteredIndependently)
{
    constexpr int receptive_field = 3000;
    const auto taps = random_signal (receptive_field, 41u);
    std::vector<std::vector<float>> inputs { random_signal (20000, 42u), random_signal (20000, 43u) };

    auto outputs_of = [&] (Form form)
    {
        neural::Linear model (2, 2, receptive_field, false, taps, 48000.0, form);
        // A copy, because process takes non-const pointers.
        auto channels = inputs;
        std::vector<std::vector<float>> outputs (2, std::vector<float> (channels[0].size()));
        // 20000 samples in blocks of 100 divide evenly, so every call gets a full block.
        for (std::size_t start = 0; start < channels[0].size(); start += 100)
        {
            float* in[] = { channels[0].data() + start, channels[1].data() + start };
            float* out[] = { outputs[0].data() + start, outputs[1].data() + start };
            model.process (in, out, 100);
        }
        return outputs;
    };

    // The direct form is the reference here, and each channel's tolerance is relative to its own
    // peak.
    const auto expected = outputs_of (Form::direct);
    const auto actual = outputs_of (Form::partitioned);
    for (std::size_t c = 0; c < 2; ++c)
    {
        const float tolerance = 1.0e-6f * peak_of (expected[c]);
        for (std::size_t i = 0; i < expected[c].size(); ++i)
            ASSERT_NEAR (actual[c][i], expected[c][i], tolerance) << "channel " << c << ", sample " << i;
    }
}
