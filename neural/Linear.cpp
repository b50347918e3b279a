#include "neural/Linear.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace neural
{
Linear::Linear (int in_channels, int out_channels, int receptive_field, bool bias,
                const std::vector<float>& weights, double expected_sample_rate)
    : Buffer (in_channels, out_channels, receptive_field, expected_sample_rate)
{
    const auto taps = static_cast<std::size_t> (receptive_field);
    if (taps + (bias ? 1u : 0u) != weights.size())
        throw std::runtime_error ("Params vector does not match expected size based on architecture parameters");

    _weight.resize (receptive_field);
    for (std::size_t i = 0; i < taps; ++i)
        _weight (static_cast<Eigen::Index> (i)) = weights[taps - 1 - i];
    _bias = bias ? weights[taps] : 0.0f;
}

void Linear::process (float** input, float** output, int num_frames)
{
    _update_buffers_ (input, num_frames);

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
    for (int c = _in_channels; c < _out_channels; ++c)
        std::fill (output[c], output[c] + num_frames, 0.0f);

    _advance_input_buffer_ (num_frames);
}
} // namespace neural
