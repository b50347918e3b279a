/*
 * Keeps, for each input channel, a history of at least the receptive field of past samples
 * followed by the current block, so processing can look back that far. The offset marks where the
 * next block is written; the samples just before it are its history. `_update_buffers_` grows the
 * buffers when needed, rewinds them when a block would run past the end, copies the block in and
 * zeroes the outputs; `_advance_input_buffer_` then moves the offset past that block.
 */
#include "neural/Buffer.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace neural
{
namespace
{
// Both checks run before any member changes, so a bad value throws `std::length_error` and leaves
// the buffer as it was.
void check_receptive_field (int receptive_field)
{
    if (receptive_field < 0)
        throw std::length_error ("Receptive field must not be negative");
    if (receptive_field > MAX_RECEPTIVE_FIELD)
        throw std::length_error ("Receptive field " + std::to_string (receptive_field)
                                 + " exceeds the supported maximum of " + std::to_string (MAX_RECEPTIVE_FIELD));
}

// Rounds up to a power of two of at least 2: a minimum of 1000 gives 1024, and 0 gives 2.
std::int64_t next_power_of_two_from_2 (std::int64_t minimum)
{
    std::int64_t length = 2;
    while (length < minimum)
        length *= 2;
    return length;
}

void resize_and_clear (std::vector<float>& buffer, std::int64_t length)
{
    buffer.resize (static_cast<std::size_t> (length));
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

std::int64_t length_of (const std::vector<float>& buffer)
{
    return static_cast<std::int64_t> (buffer.size());
}
} // namespace

Buffer::Buffer (int in_channels, int out_channels, int receptive_field, double expected_sample_rate)
    : DSP (in_channels, out_channels, expected_sample_rate)
{
    _set_receptive_field (receptive_field);
}

void Buffer::_set_receptive_field (int receptive_field, int input_buffer_size)
{
    check_receptive_field (receptive_field);
    if (input_buffer_size < 0)
        throw std::length_error ("Input buffer size must not be negative");

    _receptive_field = receptive_field;
    _input_buffers.resize (static_cast<std::size_t> (_in_channels));
    for (auto& buffer : _input_buffers)
        resize_and_clear (buffer, input_buffer_size);
    // Only the count of output buffers is set here; each gets its length, one block, in
    // `_update_buffers_`.
    _output_buffers.resize (static_cast<std::size_t> (_out_channels));
    _reset_input_buffer();
}

void Buffer::_set_receptive_field (int receptive_field)
{
    check_receptive_field (receptive_field);
    _set_receptive_field (receptive_field, INPUT_BUFFER_SAFETY_FACTOR * receptive_field);
}

void Buffer::ClearHistory() noexcept
{
    for (auto& buffer : _input_buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    _reset_input_buffer();
}

void Buffer::_reset_input_buffer()
{
    // Starting at the receptive field leaves that many zeros before the first block, to serve as
    // its history.
    _input_buffer_offset = _receptive_field;
}

void Buffer::_update_buffers_ (float** input, int num_frames)
{
    // Computed in 64 bits so a large block cannot overflow `int`; for a receptive field of 100, a
    // factor of 4 and 256 frames, the minimum is 1124 and buffers grow to 2048.
    const std::int64_t minimum = _receptive_field + std::int64_t { INPUT_BUFFER_SAFETY_FACTOR } * num_frames;
    for (auto& buffer : _input_buffers)
        if (length_of (buffer) < minimum)
            resize_and_clear (buffer, next_power_of_two_from_2 (minimum));

    if (_input_buffer_offset + num_frames > length_of (_input_buffers.front()))
        _rewind_buffers_();

    for (std::size_t c = 0; c < _input_buffers.size(); ++c)
        std::copy (input[c], input[c] + num_frames,
                   _input_buffers[c].begin() + static_cast<std::ptrdiff_t> (_input_buffer_offset));

    for (auto& buffer : _output_buffers)
    {
        buffer.resize (static_cast<std::size_t> (num_frames));
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    }
}

void Buffer::_rewind_buffers_()
{
    // With a receptive field of 3 and an offset of 10, samples 7 to 9 move to 0 to 2 and the next
    // block starts at 3.
    const std::int64_t source = _input_buffer_offset - _receptive_field;
    for (auto& buffer : _input_buffers)
        // Forward copy: source and destination may overlap, source lies after.
        for (std::int64_t k = 0; k < _receptive_field; ++k)
            buffer[static_cast<std::size_t> (k)] = buffer[static_cast<std::size_t> (source + k)];
    _input_buffer_offset = _receptive_field;
}

void Buffer::_advance_input_buffer_ (int num_frames)
{
    _input_buffer_offset += num_frames;
}
} // namespace neural
