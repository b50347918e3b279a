/*
 * Implements the behaviour every model shares. Channel counts are checked once at construction,
 * and Reset records the host's sample rate and block size, then prewarms. Prewarm pushes
 * PrewarmSamples() of silence, in whole blocks, through the virtual process. The default process
 * copies matching channels and silences the rest, and each loudness or level setter pairs its
 * value with a flag saying it was given.
 */
#include "neural/DSPBase.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace neural
{
namespace
{
constexpr int DEFAULT_MAX_BUFFER_SIZE = 4096;

void check_channel_counts (int in_channels, int out_channels)
{
    if (in_channels < 1 || out_channels < 1)
        throw std::runtime_error ("Channel counts must be positive");
    if (in_channels > MAX_CHANNELS || out_channels > MAX_CHANNELS)
        throw std::runtime_error ("Channel counts above " + std::to_string (MAX_CHANNELS) + " are not supported");
}

void fill_silence (float* channel, int num_frames)
{
    std::fill (channel, channel + num_frames, 0.0f);
}
} // namespace

DSP::DSP (int in_channels, int out_channels, double expected_sample_rate)
    : _expected_sample_rate (expected_sample_rate), _in_channels (in_channels), _out_channels (out_channels)
{
    check_channel_counts (in_channels, out_channels);
}

void DSP::prewarm()
{
    // With no block size set yet, prewarm uses 4096-frame blocks.
    if (_max_buffer_size == 0)
        SetMaxBufferSize (DEFAULT_MAX_BUFFER_SIZE);

    const int samples = PrewarmSamples();
    if (samples == 0)
        return;

    // At least one frame, so the loop below always advances even if a zero or negative size was
    // set.
    const int block = std::max (1, _max_buffer_size);
    const auto block_length = static_cast<std::size_t> (block);
    std::vector<std::vector<float>> inputs (static_cast<std::size_t> (_in_channels), std::vector<float> (block_length));
    std::vector<std::vector<float>> outputs (static_cast<std::size_t> (_out_channels),
                                             std::vector<float> (block_length));
    std::vector<float*> input_pointers, output_pointers;
    for (auto& channel : inputs)
        input_pointers.push_back (channel.data());
    for (auto& channel : outputs)
        output_pointers.push_back (channel.data());

    // Whole blocks only, so the count rounds up: 5000 samples in 4096-frame blocks runs two
    // blocks, 8192 frames.
    for (int count = 0; count < samples; count += block)
        process (input_pointers.data(), output_pointers.data(), block);
}

void DSP::process (float** input, float** output, int num_frames)
{
    // With 1 input and 2 outputs, output 0 copies input 0 and output 1 is zeroed; inputs beyond
    // the output count are ignored.
    const int shared = std::min (_in_channels, _out_channels);
    for (int c = 0; c < shared; ++c)
        std::copy (input[c], input[c] + num_frames, output[c]);
    for (int c = shared; c < _out_channels; ++c)
        fill_silence (output[c], num_frames);
}

void DSP::Reset (double sample_rate, int max_buffer_size)
{
    _external_sample_rate = sample_rate;
    _have_external_sample_rate = true;
    SetMaxBufferSize (max_buffer_size);
    prewarm();
}

void DSP::SetMaxBufferSize (int max_buffer_size)
{
    _max_buffer_size = max_buffer_size;
}

double DSP::GetLoudness() const
{
    // Loudness is known only once SetLoudness has been called.
    if (! _has_loudness)
        throw std::runtime_error ("Asked for loudness of a model that doesn't know how loud it is!");
    return _loudness;
}

void DSP::SetLoudness (double loudness)
{
    _loudness = loudness;
    _has_loudness = true;
}

void DSP::SetInputLevel (double input_level)
{
    _input_level = static_cast<float> (input_level);
    _has_input_level = true;
}

void DSP::SetOutputLevel (double output_level)
{
    _output_level = static_cast<float> (output_level);
    _has_output_level = true;
}
} // namespace neural
