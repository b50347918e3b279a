/*
 * Exercises the input history kept by neural::Buffer and the block handling of neural::DSP.
 * HistoryProbe pushes each block through update and then advance, and it exposes the history, the
 * write offset, the per-channel scratch vectors and a rewind count. PrewarmProbe records every
 * block length that Reset feeds it. Blocks hold numbered samples, so any value read back names its
 * block and position. The remaining tests use neural::DSP directly for its default pass-through,
 * channel-count checks and calibration values.
 */
#include "neural/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Drives the history the way a derived model does (update, then advance)
// and exposes what the tests need to see.
class HistoryProbe : public neural::Buffer
{
public:
    using neural::Buffer::Buffer;

    // Update must run before advance: the block is written at the current offset, and only then
    // does the offset move past it. The first block of 512 fills indices 4 to 515 and leaves the
    // offset at 516.
    void process (float** input, float**, int num_frames) override
    {
        _update_buffers_ (input, num_frames);
        _advance_input_buffer_ (num_frames);
    }

    // Counts each rewind and then runs the base rewind unchanged, so tests can see how often the
    // history wrapped.
    void _rewind_buffers_() override
    {
        ++rewinds;
        neural::Buffer::_rewind_buffers_();
    }

    std::int64_t offset() const { return _input_buffer_offset; }
    const std::vector<float>& history (std::size_t channel) const { return _input_buffers[channel]; }
    const std::vector<float>& scratch (std::size_t channel) const { return _output_buffers[channel]; }

    int rewinds = 0;
};

// A model that asks for prewarm samples and counts the blocks it is fed.
class PrewarmProbe : public neural::DSP
{
public:
    explicit PrewarmProbe (int samples) : neural::DSP (1, 1, 48000.0), prewarm_samples (samples) {}

    int PrewarmSamples() override { return prewarm_samples; }
    // Records the length instead of processing, so a test sees how Reset splits the prewarm.
    void process (float**, float**, int num_frames) override { block_lengths.push_back (num_frames); }
    int maxBufferSize() const { return _max_buffer_size; }

    int prewarm_samples;
    std::vector<int> block_lengths;
};

// Sample i of block b holds b * 1000 + i, so sample 508 of block 63 reads 63508; every block used
// here is shorter than 1000.
std::vector<float> numbered_block (int block_index, int length)
{
    std::vector<float> block (static_cast<std::size_t> (length));
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = float (block_index) * 1000.0f + float (i);
    return block;
}

void feed (HistoryProbe& probe, std::vector<float>& block)
{
    float* channels[] = { block.data() };
    probe.process (channels, nullptr, int (block.size()));
}
} // namespace

TEST (Buffer, GrowsToPowerOfTwoAndRewindsOnlyWhenTheBlockWouldNotFit)
{
    HistoryProbe probe (1, 1, 4, 48000.0);
    EXPECT_EQ (probe.history (0), std::vector<float> (128, 0.0f));
    EXPECT_EQ (probe.offset(), 4);

    // 4 + 63 * 512 = 32260 still fits in 32768, so these 63 blocks need no rewind.
    for (int block_index = 1; block_index <= 63; ++block_index)
    {
        auto block = numbered_block (block_index, 512);
        feed (probe, block);
    }
    EXPECT_EQ (probe.history (0).size(), 32768u);
    EXPECT_EQ (probe.offset(), 4 + 63 * 512);
    EXPECT_EQ (probe.rewinds, 0);
    EXPECT_EQ (probe.history (0)[3], 0.0f) << "the past of the first block is silence";
    EXPECT_EQ (probe.history (0)[4], 1000.0f);

    // Block 64 would end at 32260 + 512 = 32772, past 32768. The history is rewound first: the
    // last four samples move to the front, the offset returns to 4, and the block is written from
    // there, which leaves the offset at 516.
    auto last = numbered_block (64, 512);
    feed (probe, last);
    EXPECT_EQ (probe.rewinds, 1);
    EXPECT_EQ (probe.offset(), 516);
    const auto& history = probe.history (0);
    EXPECT_EQ (std::vector<float> (history.begin(), history.begin() + 4),
               (std::vector<float> { 63508.0f, 63509.0f, 63510.0f, 63511.0f }))
        << "the last four samples of block 63 are the past of block 64";
    EXPECT_EQ (std::vector<float> (history.begin() + 4, history.begin() + 516), last);
    EXPECT_EQ (probe.scratch (0), std::vector<float> (512, 0.0f));
}

TEST (Buffer, LongerBlockGrowsTheHistoryAndForgetsIt)
{
    HistoryProbe probe (2, 1, 3, 48000.0);
    auto first = numbered_block (1, 7);
    float* two_channels[] = { first.data(), first.data() };
    probe.process (two_channels, nullptr, 7);
    EXPECT_EQ (probe.history (1).size(), 256u);

    // The 300-sample block grows both channels to 16384 and is written at the old offset of 10 (3
    // + 7), so indices below 10 read as zeros.
    auto longer = numbered_block (2, 300);
    float* longer_channels[] = { longer.data(), longer.data() };
    probe.process (longer_channels, nullptr, 300);
    for (std::size_t channel : { 0u, 1u })
    {
        const auto& history = probe.history (channel);
        EXPECT_EQ (history.size(), 16384u);
        EXPECT_EQ (std::vector<float> (history.begin(), history.begin() + 10), std::vector<float> (10, 0.0f))
            << "growth clears the history; the offset keeps its value";
        EXPECT_EQ (history[10], 2000.0f);
    }
}

TEST (Buffer, ZeroReceptiveFieldStartsEmptyAndRewindsToZero)
{
    HistoryProbe probe (1, 1, 0, 48000.0);
    EXPECT_TRUE (probe.history (0).empty());
    EXPECT_EQ (probe.offset(), 0);

    // The history grows to 128. 42 blocks of 3 fill 126 samples, and the 43rd would end at 129, so
    // it triggers the single rewind and is written at index 0.
    for (int block_index = 1; block_index <= 43; ++block_index)
    {
        auto block = numbered_block (block_index, 3);
        feed (probe, block);
    }
    EXPECT_EQ (probe.history (0).size(), 128u);
    EXPECT_EQ (probe.rewinds, 1);
    EXPECT_EQ (probe.offset(), 3);
    EXPECT_EQ (probe.history (0)[0], 43000.0f);

    // An empty block leaves the offset alone and sizes the scratch vectors to zero.
    std::vector<float> empty;
    feed (probe, empty);
    EXPECT_EQ (probe.offset(), 3);
    EXPECT_TRUE (probe.scratch (0).empty());
}

TEST (Buffer, RefusesNegativeAndAbsurdReceptiveFields)
{
    // Both values are refused at construction with std::length_error; MAX_RECEPTIVE_FIELD itself
    // is still accepted.
    EXPECT_THROW (HistoryProbe (1, 1, -1, 48000.0), std::length_error);
    EXPECT_THROW (HistoryProbe (1, 1, 2000000000, 48000.0), std::length_error);
    EXPECT_NO_THROW (HistoryProbe (1, 1, neural::MAX_RECEPTIVE_FIELD, 48000.0));
}

TEST (DSP, PrewarmDefaultsTheBlockSizeAndFeedsWholeBlocks)
{
    // A block size of zero makes Reset pick 4096, and a prewarm of zero feeds no blocks.
    PrewarmProbe silent (0);
    silent.Reset (44100.0, 0);
    EXPECT_EQ (silent.maxBufferSize(), 4096);
    EXPECT_TRUE (silent.block_lengths.empty());

    // 1000 prewarm samples in blocks of 256 take four whole blocks (1024 samples) rather than
    // ending with a short block of 232.
    PrewarmProbe warming (1000);
    warming.Reset (44100.0, 256);
    EXPECT_EQ (warming.block_lengths, (std::vector<int> { 256, 256, 256, 256 }));
}

TEST (DSP, DefaultProcessCopiesSharedChannelsAndSilencesExtraOutputs)
{
    std::vector<float> left { 1.0f, 2.0f }, right { 3.0f, 4.0f };
    std::vector<float> out0 (2, 9.0f), out1 (2, 9.0f);
    float* inputs[] = { left.data(), right.data() };
    float* outputs[] = { out0.data(), out1.data() };

    // With one input and two outputs, the input is copied to the first output and the second
    // output is zeroed.
    neural::DSP mono_to_stereo (1, 2, -1.0);
    mono_to_stereo.process (inputs, outputs, 2);
    EXPECT_EQ (out0, left);
    EXPECT_EQ (out1, (std::vector<float> { 0.0f, 0.0f }));

    std::fill (out1.begin(), out1.end(), 9.0f);
    // With two inputs and one output, only the first input reaches the output, and out1 keeps its
    // 9s.
    neural::DSP stereo_to_mono (2, 1, -1.0);
    stereo_to_mono.process (inputs, outputs, 2);
    EXPECT_EQ (out0, left);
    EXPECT_EQ (out1, (std::vector<float> { 9.0f, 9.0f })) << "only one output channel exists";
}

TEST (DSP, ChannelCountsAndCalibrationValues)
{
    // Zero or negative counts on either side give the same message; ADD_FAILURE marks any pair
    // that constructs.
    for (const auto& [in, out] : { std::pair { 0, 1 }, std::pair { 1, 0 }, std::pair { -2, -2 } })
    {
        try
        {
            neural::DSP model (in, out, -1.0);
            ADD_FAILURE() << in << " in, " << out << " out was accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "Channel counts must be positive");
        }
    }
    EXPECT_THROW (neural::DSP (neural::MAX_CHANNELS + 1, 1, -1.0), std::runtime_error);

    neural::DSP model (1, 1, -1.0);
    // GetLoudness throws rather than returning a default when no loudness was set.
    try
    {
        (void) model.GetLoudness();
        ADD_FAILURE() << "loudness of a model without one";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Asked for loudness of a model that doesn't know how loud it is!");
    }
    model.SetLoudness (-18.5);
    EXPECT_EQ (model.GetLoudness(), -18.5);

    // The level is stored as a float, so -12.3 reads back as double(-12.3f). Setting the input
    // level leaves the output level unset.
    model.SetInputLevel (-12.3);
    EXPECT_TRUE (model.HasInputLevel());
    EXPECT_FALSE (model.HasOutputLevel());
    EXPECT_EQ (model.GetInputLevel(), double (-12.3f));
}
