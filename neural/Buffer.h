#pragma once

#include "neural/DSPBase.h"

#include <cstdint>
#include <vector>

namespace neural
{
// Every input buffer holds at least this many blocks beyond the receptive
// field, so rewinds (which copy only the receptive field) stay rare.
constexpr int INPUT_BUFFER_SAFETY_FACTOR = 32;

// Longest receptive field a model may ask for (about 1.4 s at 48 kHz). Far
// beyond anything that runs in real time, and it keeps a hostile model file
// from making the loader allocate gigabytes of history.
constexpr int MAX_RECEPTIVE_FIELD = 1 << 16;

// A model with a finite receptive field: keeps a per-channel input history
// into which every block is appended, so each output sample can see the
// receptive field's worth of past input.
class Buffer : public DSP
{
public:
    Buffer (int in_channels, int out_channels, int receptive_field, double expected_sample_rate);

    void ClearHistory() noexcept override;

protected:
    int _receptive_field = 0;
    std::int64_t _input_buffer_offset = 0;
    std::vector<std::vector<float>> _input_buffers;
    std::vector<std::vector<float>> _output_buffers;

    // Erases all history.
    void _set_receptive_field (int receptive_field, int input_buffer_size);
    void _set_receptive_field (int receptive_field);
    void _reset_input_buffer();
    // Grows the history for this block length if needed (clearing it), rewinds
    // it if the block would not fit, and writes the block at the offset
    // without advancing it.
    virtual void _update_buffers_ (float** input, int num_frames);
    // Moves the latest receptive field to the start of every input buffer.
    virtual void _rewind_buffers_();
    void _advance_input_buffer_ (int num_frames);
};
} // namespace neural
