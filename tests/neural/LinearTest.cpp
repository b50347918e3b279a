/*
 * Checks neural::Linear, whose output is a weighted sum of the current and past input samples plus
 * an optional bias, against hand-worked cases and a reference filter. The weights list the
 * current-sample tap first, then the older taps, with the bias last. run_in_blocks splits a signal
 * into blocks of chosen lengths, so tests can compare block-by-block output with one whole-signal
 * run and see where the history survives or is cleared.
 */
#include "RunModel.h"
#include "neural/dsp.h"
#include "tests/support/RandomSignal.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Runs `input` through the model in consecutive blocks of the given lengths.
std::vector<float> run_in_blocks (neural::DSP& model, const std::vector<float>& input, const std::vector<int>& lengths)
{
    // Appends the blocks' outputs in order; the lengths must sum to at most the input size,
    // because the iterator advances unchecked.
    std::vector<float> output;
    auto start = input.begin();
    for (const int length : lengths)
    {
        const auto block = run (model, std::vector<float> (start, start + length));
        output.insert (output.end(), block.begin(), block.end());
        start += length;
    }
    return output;
}

std::vector<float> noise (std::size_t length, unsigned seed)
{
    return random_signal (length, seed);
}

void expect_close (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // ASSERT ends this helper at the first sample off by more than 1e-5, so a bad run reports once
    // instead of once per sample.
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR (actual[i], expected[i], 1e-5f) << "sample " << i;
}

struct FilterCase
{
    // One hand-computed case: receptive_field taps, followed by one bias value when bias is set.
    const char* name;
    int receptive_field;
    bool bias;
    std::vector<float> weights;
    std::vector<float> input;
    std::vector<float> expected;
};
} // namespace

TEST (Linear, FiltersTheFirstBlockAgainstSilence)
{
    // For "two taps", y[n] = 2 x[n] + 3 x[n-1], so the input 10 gives 20 + 3 = 23. With receptive
    // field 0 only the bias weight exists, so every output is 0.25.
    const std::vector<FilterCase> cases {
        { "gain", 1, false, { 0.5f }, { 1.0f, -2.0f, 4.0f }, { 0.5f, -1.0f, 2.0f } },
        { "two taps", 2, false, { 2.0f, 3.0f }, { 1.0f, 10.0f, 100.0f }, { 2.0f, 23.0f, 230.0f } },
        { "bias", 3, true, { 1.0f, 0.0f, 0.0f, 0.5f }, { 1.0f, -1.0f, 3.0f }, { 1.5f, -0.5f, 3.5f } },
        { "bias only", 0, true, { 0.25f }, { 7.0f, -7.0f }, { 0.25f, 0.25f } },
    };
    for (const auto& c : cases)
    {
        // Each model is fresh, so its past is silence and the first "two taps" output is 2 * 1 + 3
        // * 0 = 2.
        neural::Linear model (1, 1, c.receptive_field, c.bias, c.weights, 48000.0);
        EXPECT_EQ (run (model, c.input), c.expected) << c.name;
    }
}

TEST (Linear, ExtraOutputChannelIsSilent)
{
    // A gain of 2 into two outputs; out1 starts at 9 to show that it is overwritten with zeros.
    neural::Linear model (1, 2, 1, false, { 2.0f }, 48000.0);
    std::vector<float> input { 1.0f, 2.0f }, out0 (2), out1 (2, 9.0f);
    float* inputs[] = { input.data() };
    float* outputs[] = { out0.data(), out1.data() };
    model.process (inputs, outputs, 2);
    EXPECT_EQ (out0, (std::vector<float> { 2.0f, 4.0f }));
    EXPECT_EQ (out1, (std::vector<float> { 0.0f, 0.0f }));
}

TEST (Linear, WeightCountMustMatchTheArchitecture)
{
    // At receptive field 2, one input without bias is refused 3 weights, and with bias it is
    // refused 2. Zero input channels give the channel message, not the weight-count one.
    const std::vector<std::tuple<int, int, bool, std::vector<float>, const char*>> cases {
        { 1,
          2,
          false,
          { 1.0f, 2.0f, 3.0f },
          "Params vector does not match expected size based on architecture parameters" },
        { 1, 2, true, { 1.0f, 2.0f }, "Params vector does not match expected size based on architecture parameters" },
        { 0, 2, false, { 1.0f }, "Channel counts must be positive" },
    };
    for (const auto& [in_channels, receptive_field, bias, weights, message] : cases)
    {
        try
        {
            neural::Linear model (in_channels, 1, receptive_field, bias, weights, 48000.0);
            ADD_FAILURE() << "accepted " << weights.size() << " weights for R " << receptive_field;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), message);
        }
    }
}

TEST (Linear, LongerBlockForgetsThePastButShorterOnesKeepIt)
{
    const std::vector<float> taps { 0.5f, -0.25f, 0.125f };
    const auto input = noise (312, 7u);

    neural::Linear whole (1, 1, 3, false, taps, 48000.0);
    expect_close (run (whole, input), reference_filter (taps, 0.0f, input));

    neural::Linear split (1, 1, 3, false, taps, 48000.0);
    const auto output = run_in_blocks (split, input, { 7, 300, 5 });
    // The block of 300 is longer than any before: the history grows and is
    // cleared, so its first two outputs see silence instead of samples 5 and 6.
    expect_close (output, reference_filter (taps, 0.0f, input, 7));
    // Confirms that the cleared history really changes sample 7, so the comparison above cannot
    // pass for a filter that kept its past.
    EXPECT_NE (output[7], reference_filter (taps, 0.0f, input)[7]);
}

TEST (Linear, RewindsAreInvisibleInTheOutput)
{
    const auto taps = noise (5, 3u);
    const auto input = noise (200 * 64, 4u);

    auto weights = taps;
    weights.push_back (0.1f);
    // Five taps plus a bias of 0.1, in two identical models: one takes the signal whole and the
    // other takes it in blocks.
    neural::Linear one_block (1, 1, 5, true, weights, 48000.0);
    neural::Linear many_blocks (1, 1, 5, true, weights, 48000.0);

    const auto expected = run (one_block, input);
    // Blocks of 64 fill a 4096-sample history in 63 blocks: three rewinds.
    const auto output = run_in_blocks (many_blocks, input, std::vector<int> (200, 64));
    expect_close (output, expected);
    // Ties the whole-signal run to the reference filter, so the block output is checked against
    // the filter itself.
    expect_close (expected, reference_filter (taps, 0.1f, input));
}
