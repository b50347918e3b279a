/*
 * Convolves each channel with one filter at zero latency. for_taps cuts the taps into a direct
 * head and stages of FFT partitions, and the constructor transforms each partition once into a
 * StageKernel. It also gives every channel its own history, time and spectrum rings. process()
 * feeds input in chunks: each chunk is appended to the history, the head is applied by dot
 * products, and each stage's earlier computed output for those samples is added. A stage whose
 * block has just completed then runs overlap-save on its last two blocks to make its next block of
 * output; kernels, FFTs and the accumulator are shared by all channels.
 */
#include "neural/PartitionedConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace neural
{
namespace
{
bool is_power_of_two (int value)
{
    // Clearing the lowest set bit leaves zero only when a single bit is set; zero and negatives
    // are excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

int ceil_divide (int numerator, int denominator)
{
    // Rounds up for positive denominators, e.g. 936 taps in partitions of 64 need 15.
    return (numerator + denominator - 1) / denominator;
}

// Spectra rows are padded to a multiple of 16 floats so that every row of a
// ring or a kernel starts where a vector load wants it.
std::size_t padded_bins (int bins)
{
    // Rounds up to the next multiple of 16: 65 bins take 80 floats, 16 stays 16.
    return (static_cast<std::size_t> (bins) + 15u) & ~std::size_t { 15 };
}

// The power of two nearest above the largest magnitude, or 1 for all zeros.
float power_of_two_gain (const std::vector<float>& taps)
{
    float largest = 0.0f;
    for (const float tap : taps)
        largest = std::max (largest, std::abs (tap));
    // Zero, infinite or NaN maxima give no scaling.
    if (largest == 0.0f || ! std::isfinite (largest))
        return 1.0f;
    int exponent = 0;
    // frexp writes largest as f × 2^exponent with f in [0.5, 1), so 2^exponent exceeds it: 3.0 is
    // 0.75 × 2², giving a gain of 4, and 0.5 gives 1, so scaled taps stay below 1 in magnitude.
    std::frexp (largest, &exponent);
    return std::ldexp (1.0f, exponent);
}
} // namespace

// Walks from the end of the head through the taps, one stage per size; below largest_size a stage
// gets min_partitions or one more, whichever makes first_partition + partitions even. Example:
// 1000 taps, sizes 64 to 256, min 2: head 64, then {64, 1, 3} up to 256, {128, 2, 2} up to 512,
// {256, 2, 2} up to 1024, the last partition partly past the taps.
PartitionLayout PartitionLayout::for_taps (int taps, int first_size, int largest_size, int min_partitions)
{
    if (! is_power_of_two (first_size) || ! is_power_of_two (largest_size) || first_size > largest_size
        || min_partitions < 1 || taps < 0)
        throw std::invalid_argument ("Invalid partition layout");

    PartitionLayout layout;
    // With no more taps than first_size the head holds them all and no stage is made; zero taps
    // give an empty layout.
    layout.head = std::min (taps, first_size);

    int start = first_size;
    int size = first_size;
    while (start < taps)
    {
        const int first_partition = start / size;
        const int needed = ceil_divide (taps - start, size);
        int partitions = needed;
        if (size < largest_size)
        {
            // The next, doubled size must start on a multiple of itself.
            partitions = min_partitions + (first_partition + min_partitions) % 2;
            // Capping at needed can break the parity, but only when this stage reaches the end of
            // the taps and the loop stops.
            partitions = std::min (partitions, needed);
        }
        layout.stages.push_back ({ size, first_partition, partitions });
        start += partitions * size;
        // At largest_size the stage takes every needed partition, so the loop ends after it.
        if (size < largest_size)
            size *= 2;
    }
    return layout;
}

// One stage's partitions in the frequency domain, each zero-padded to twice the stage size, in
// separate real and imaginary arrays with rows stride floats apart, plus the FFT used here and by
// run_stage.
struct PartitionedConvolution::StageKernel
{
    StageKernel (const PartitionLayout::Stage& stage_, const std::vector<float>& taps, float gain)
        : stage (stage_), fft (2 * stage_.size), bins (stage_.size + 1), stride (padded_bins (bins)),
          real (stride * static_cast<std::size_t> (stage_.partitions), 0.0f), imag (real.size(), 0.0f)
    {
        // The inverse transform scales by its length; the kernel takes that
        // out (a power of two, so exactly) along with the stages' gain.
        const float scale = 1.0f / (gain * static_cast<float> (fft.Length()));
        const auto size = static_cast<std::size_t> (stage.size);
        for (int p = 0; p < stage.partitions; ++p)
        {
            // Partition p starts at tap (first_partition + p) × size; taps past the end of the
            // vector stay zero, which pads the last partition.
            const auto first_tap = static_cast<std::size_t> (stage.first_partition + p) * size;
            float* time = fft.Time();
            // The upper half stays zero for every partition, which is what lets run_stage take the
            // second half of a circular product as the linear one.
            std::fill (time, time + fft.Length(), 0.0f);
            for (std::size_t m = 0; m < size && first_tap + m < taps.size(); ++m)
                time[m] = taps[first_tap + m] * scale;
            fft.forward();
            const auto row = static_cast<std::size_t> (p) * stride;
            // Only the size + 1 bins of a real transform are kept; padding past them stays zero.
            for (int k = 0; k < bins; ++k)
            {
                real[row + static_cast<std::size_t> (k)] = fft.Spectrum()[k].real();
                imag[row + static_cast<std::size_t> (k)] = fft.Spectrum()[k].imag();
            }
        }
    }

    // Input blocks whose spectra a stage keeps: the newest first_partition
    // + partitions - 1 of them.
    int ring_length() const { return stage.first_partition + stage.partitions - 1; }

    PartitionLayout::Stage stage;
    RealFft fft;
    int bins;
    std::size_t stride;
    std::vector<float> real, imag;
};

// Per-channel input history and, per stage, the ring of past input spectra and the pending output
// block.
struct PartitionedConvolution::ChannelState
{
    struct Stage
    {
        std::vector<float> ring_real, ring_imag;
        // run_stage advances this before writing, so the first spectrum lands in row 1, or row 0
        // for a one-row ring.
        int newest = 0;
        // The stage's share of the next `size` outputs.
        std::vector<float> output;
    };

    // Samples written so far (only its phase against the partition sizes
    // matters).
    std::uint64_t time = 0;
    // Linear buffer of past input; end is one past the newest sample, and at least _lookback
    // samples always precede it.
    std::vector<float> history;
    std::size_t end = 0;
    std::vector<Stage> stages;
};

PartitionedConvolution::PartitionedConvolution (const std::vector<float>& taps, int channels,
                                                const PartitionLayout& layout)
    : _layout (layout)
{
    if (channels < 1 || layout.head < 0)
        throw std::invalid_argument ("Invalid convolution set-up");

    const auto head = static_cast<std::size_t> (layout.head);
    _head.resize (layout.head);
    for (std::size_t i = 0; i < head && i < taps.size(); ++i)
        _head (static_cast<Eigen::Index> (head - 1 - i)) = taps[i];
    // Taps shorter than the head leave the front entries, those for the oldest samples, zero.
    for (std::size_t i = taps.size(); i < head; ++i)
        _head (static_cast<Eigen::Index> (head - 1 - i)) = 0.0f;

    _stage_gain = power_of_two_gain (taps);
    int largest = 0;
    for (const auto& stage : layout.stages)
    {
        _kernels.push_back (std::make_unique<StageKernel> (stage, taps, _stage_gain));
        largest = std::max (largest, stage.size);
    }
    // In a for_taps layout every stage size is a power-of-two multiple of the first, so stage
    // boundaries fall on chunk boundaries; with no stages the chunk only bounds how much one
    // append takes.
    _chunk = layout.stages.empty() ? 256 : layout.stages.front().size;
    // The head reads head − 1 samples before a chunk and run_stage reads 2 × size back, so the
    // larger must stay behind end; head 64 and largest size 256 give 512.
    _lookback = std::max (layout.head - 1, 2 * largest);

    // One accumulator serves every stage, sized by the last stage's stride, the widest when sizes
    // never shrink as in for_taps.
    const std::size_t accumulator = _kernels.empty() ? 0 : _kernels.back()->stride;
    _accumulator_real.assign (accumulator, 0.0f);
    _accumulator_imag.assign (accumulator, 0.0f);

    _channels.resize (static_cast<std::size_t> (channels));
    for (auto& channel : _channels)
    {
        // Rewinds copy the lookback once per three lookbacks of input.
        channel.history.assign (4 * static_cast<std::size_t> (_lookback) + static_cast<std::size_t> (_chunk), 0.0f);
        channel.end = static_cast<std::size_t> (_lookback);
        for (const auto& kernel : _kernels)
        {
            ChannelState::Stage stage;
            // One row of stride floats for each stored input spectrum.
            stage.ring_real.assign (kernel->stride * static_cast<std::size_t> (kernel->ring_length()), 0.0f);
            stage.ring_imag.assign (stage.ring_real.size(), 0.0f);
            stage.output.assign (static_cast<std::size_t> (kernel->stage.size), 0.0f);
            channel.stages.push_back (std::move (stage));
        }
    }
}

PartitionedConvolution::~PartitionedConvolution() = default;

void PartitionedConvolution::clear() noexcept
{
    for (auto& channel : _channels)
    {
        std::fill (channel.history.begin(), channel.history.end(), 0.0f);
        channel.end = static_cast<std::size_t> (_lookback);
        channel.time = 0;
        for (auto& stage : channel.stages)
        {
            std::fill (stage.ring_real.begin(), stage.ring_real.end(), 0.0f);
            std::fill (stage.ring_imag.begin(), stage.ring_imag.end(), 0.0f);
            std::fill (stage.output.begin(), stage.output.end(), 0.0f);
            stage.newest = 0;
        }
    }
}

void PartitionedConvolution::process (int channel, const float* input, float* output, int num_frames) noexcept
{
    auto& state = _channels[static_cast<std::size_t> (channel)];
    const auto chunk = static_cast<std::uint64_t> (_chunk);
    for (int done = 0; done < num_frames;)
    {
        // Chunks never straddle the end of the smallest partition, so the
        // stages due run between two chunks.
        const auto until_boundary = static_cast<int> (chunk - state.time % chunk);
        const int length = std::min (num_frames - done, until_boundary);
        process_chunk (state, input + done, output + done, length);
        done += length;
    }
}

void PartitionedConvolution::process_chunk (ChannelState& state, const float* input, float* output,
                                            int num_frames) noexcept
{
    // Input goes into the history first, since the head and any stage run below read it.
    append_to_history (state, input, num_frames);

    // Points head − 1 samples before the chunk's first sample, so window j ends at sample j of the
    // chunk.
    const float* oldest = state.history.data() + state.end - static_cast<std::size_t> (num_frames)
                          - static_cast<std::size_t> (_layout.head) + 1;
    for (int j = 0; j < num_frames; ++j)
    {
        const Eigen::Map<const Eigen::VectorXf> window (oldest + j, _layout.head);
        output[j] = _head.dot (window);
    }

    for (std::size_t s = 0; s < _kernels.size(); ++s)
    {
        // phase + num_frames never exceeds the stage size, since chunks stop at boundaries of the
        // smallest size, which divides every larger one.
        const auto phase = state.time % static_cast<std::uint64_t> (_kernels[s]->stage.size);
        const float* stage_output = state.stages[s].output.data() + phase;
        for (int j = 0; j < num_frames; ++j)
            output[j] += stage_output[j];
    }

    // Stages run only after this chunk's outputs are taken, so a completed block yields output for
    // the samples after it, not those it holds.
    state.time += static_cast<std::uint64_t> (num_frames);
    for (std::size_t s = 0; s < _kernels.size(); ++s)
        if (state.time % static_cast<std::uint64_t> (_kernels[s]->stage.size) == 0)
            run_stage (s, state);
}

void PartitionedConvolution::append_to_history (ChannelState& state, const float* input, int num_frames) noexcept
{
    auto& history = state.history;
    const auto lookback = static_cast<std::size_t> (_lookback);
    // num_frames is at most _chunk, so after a rewind end + num_frames ≤ _lookback + _chunk,
    // inside the buffer.
    if (state.end + static_cast<std::size_t> (num_frames) > history.size())
    {
        // Only the last _lookback samples move to the front; older ones are never read again.
        std::copy (history.begin() + static_cast<std::ptrdiff_t> (state.end - lookback),
                   history.begin() + static_cast<std::ptrdiff_t> (state.end), history.begin());
        state.end = lookback;
    }
    std::copy (input, input + num_frames, history.begin() + static_cast<std::ptrdiff_t> (state.end));
    state.end += static_cast<std::size_t> (num_frames);
}

// One input block of the stage's size has just completed: transform the
// last two blocks, keep the spectrum, and sum every partition's product with
// the input block it pairs with into the stage's next `size` outputs.
void PartitionedConvolution::run_stage (std::size_t stage_index, ChannelState& state) noexcept
{
    auto& kernel = *_kernels[stage_index];
    auto& stage = state.stages[stage_index];
    const auto size = static_cast<std::size_t> (kernel.stage.size);
    const int ring_length = kernel.ring_length();

    // The last two blocks of this stage's size, ending at the newest sample; _lookback keeps both
    // in the history.
    const float* window = state.history.data() + state.end - 2 * size;
    std::copy (window, window + 2 * size, kernel.fft.Time());
    kernel.fft.forward();

    // Advancing before writing overwrites the oldest row, which no partition pairs with any more.
    stage.newest = (stage.newest + 1) % ring_length;
    const auto newest_row = static_cast<std::size_t> (stage.newest) * kernel.stride;
    const auto* spectrum = kernel.fft.Spectrum();
    for (int k = 0; k < kernel.bins; ++k)
    {
        stage.ring_real[newest_row + static_cast<std::size_t> (k)] = spectrum[k].real();
        stage.ring_imag[newest_row + static_cast<std::size_t> (k)] = spectrum[k].imag();
    }

    // Only the first stride entries of the shared accumulator belong to this stage, so only those
    // are cleared.
    const auto accumulated = static_cast<std::ptrdiff_t> (kernel.stride);
    std::fill (_accumulator_real.begin(), _accumulator_real.begin() + accumulated, 0.0f);
    std::fill (_accumulator_imag.begin(), _accumulator_imag.begin() + accumulated, 0.0f);
    for (int p = 0; p < kernel.stage.partitions; ++p)
    {
        // Partition p pairs with the block first_partition + p blocks before
        // the outputs being made, i.e. first_partition - 1 + p before the
        // newest.
        const int back = kernel.stage.first_partition - 1 + p;
        // Adding ring_length keeps the index non-negative, since back is at most ring_length − 1.
        // With first_partition 1, partitions 3 and newest 0, partitions 0, 1, 2 read rows 0, 2, 1.
        const auto row = static_cast<std::size_t> ((stage.newest - back + ring_length) % ring_length) * kernel.stride;
        const auto kernel_row = static_cast<std::size_t> (p) * kernel.stride;
        _multiply_accumulate (_accumulator_real.data(), _accumulator_imag.data(), stage.ring_real.data() + row,
                              stage.ring_imag.data() + row, kernel.real.data() + kernel_row,
                              kernel.imag.data() + kernel_row, kernel.bins);
    }

    auto* product = kernel.fft.Spectrum();
    for (int k = 0; k < kernel.bins; ++k)
        product[k] = { _accumulator_real[static_cast<std::size_t> (k)],
                       _accumulator_imag[static_cast<std::size_t> (k)] };
    kernel.fft.inverse();

    // The circular convolution's second half is the linear one.
    const float* result = kernel.fft.Time() + size;
    // Multiplying by _stage_gain undoes the kernel's power-of-two scaling exactly; process_chunk
    // adds these values over the next size samples.
    for (std::size_t r = 0; r < size; ++r)
        stage.output[r] = result[r] * _stage_gain;
}
} // namespace neural
