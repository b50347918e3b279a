/*
 * Builds the filter from the flat weight list and runs it in one of two forms. Direct form
 * reverses the taps into oldest-first order and takes their dot product with the Buffer history.
 * Partitioned form hands newest-first taps to a PartitionedConvolution and drops the Buffer
 * history. Both forms add the bias, and both filter only min(in, out) channels.
 */
#include "neural/Linear.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace neural
{
namespace
{
// Measured with the linear model benchmark: among first sizes 32-128, largest
// sizes 4096-32768 and 1-4 partitions per size, these were fastest or within
// the noise of it for R from 2048 to 65536, and the smaller largest size
// keeps the work done in any one block small.
constexpr int FIRST_PARTITION = 64;
constexpr int LARGEST_PARTITION = 4096;
constexpr int PARTITIONS_PER_SIZE = 2;

bool runs_partitioned (Linear::Form form, int receptive_field)
{
    // Automatic picks by length; an explicit form is used whatever the length.
    if (form == Linear::Form::automatic)
        return receptive_field >= Linear::PARTITIONED_FROM;
    return form == Linear::Form::partitioned;
}
} // namespace

Linear::Linear (int in_channels, int out_channels, int receptive_field, bool bias, const std::vector<float>& weights,
                double expected_sample_rate, Form form)
    : Buffer (in_channels, out_channels, receptive_field, expected_sample_rate)
{
    const auto taps = static_cast<std::size_t> (receptive_field);
    // One weight per tap plus one for the bias: R = 3 with a bias needs 4 weights.
    if (taps + (bias ? 1u : 0u) != weights.size())
        throw std::runtime_error ("Params vector does not match expected size based on architecture parameters");

    _weight.resize (receptive_field);
    for (std::size_t i = 0; i < taps; ++i)
        _weight (static_cast<Eigen::Index> (i)) = weights[taps - 1 - i];
    _bias = bias ? weights[taps] : 0.0f;

    if (runs_partitioned (form, receptive_field))
    {
        const std::vector<float> newest_first (weights.begin(), weights.begin() + static_cast<std::ptrdiff_t> (taps));
        _partitioned = std::make_unique<PartitionedConvolution> (newest_first, std::min (in_channels, out_channels),
                                                                 partition_layout (receptive_field));
        // The convolution keeps its own, much shorter history.
        for (auto& history : _input_buffers)
            std::vector<float>().swap (history);
    }
}

PartitionLayout Linear::partition_layout (int receptive_field)
{
    return PartitionLayout::for_taps (receptive_field, FIRST_PARTITION, LARGEST_PARTITION, PARTITIONS_PER_SIZE);
}

void Linear::process (float** input, float** output, int num_frames)
{
    if (_partitioned != nullptr)
        process_partitioned (input, output, num_frames);
    else
        process_direct (input, output, num_frames);
    silence_extra_outputs (output, num_frames);
}

void Linear::ClearHistory() noexcept
{
    Buffer::ClearHistory();
    if (_partitioned != nullptr)
        _partitioned->clear();
}

void Linear::process_direct (float** input, float** output, int num_frames)
{
    _update_buffers_ (input, num_frames);

    // The block's first sample sits at the offset, so its window starts R - 1 earlier: with R = 4
    // and offset 100, frame 0 reads 97..100 and frame 1 reads 98..101.
    const std::int64_t first_tap = _input_buffer_offset - _receptive_field + 1;
    const int channels = std::min (_in_channels, _out_channels);
    for (int c = 0; c < channels; ++c)
    {
        const float* history = _input_buffers[static_cast<std::size_t> (c)].data();
        for (int j = 0; j < num_frames; ++j)
        {
            const Eigen::Map<const Eigen::VectorXf> window (history + first_tap + j, _receptive_field);
            output[c][j] = _bias + _weight.dot (window);
        }
    }

    // Advanced once after every channel, since all channels read from the same offset.
    _advance_input_buffer_ (num_frames);
}

void Linear::process_partitioned (float** input, float** output, int num_frames) noexcept
{
    const int channels = std::min (_in_channels, _out_channels);
    for (int c = 0; c < channels; ++c)
    {
        _partitioned->process (c, input[c], output[c], num_frames);
        // The bias is added after the convolution and skipped when it is zero.
        if (_bias != 0.0f)
            std::for_each (output[c], output[c] + num_frames, [this] (float& sample) { sample += _bias; });
    }
}

void Linear::silence_extra_outputs (float** output, int num_frames) const
{
    // Outputs with no matching input are zeroed; when out_channels <= in_channels the loop does
    // nothing.
    for (int c = _in_channels; c < _out_channels; ++c)
        std::fill (output[c], output[c] + num_frames, 0.0f);
}
} // namespace neural
