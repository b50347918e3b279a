#pragma once

#include "neural/RealFft.h"
#include "neural/SpectrumKernels.h"

#include <Eigen/Dense>
#include <cstdint>
#include <memory>
#include <vector>

namespace neural
{
// How a long filter is cut up: a direct-form head for the first taps, then
// stages of equal-sized FFT partitions, each stage's partitions twice as
// long as the last one's, up to a largest size.
struct PartitionLayout
{
    // One stage covers the taps [first_partition × size, (first_partition +
    // partitions) × size). A partition of `size` taps can start no earlier
    // than `size` taps in (first_partition ≥ 1): its input block must be
    // complete before the first output it touches, which is what keeps the
    // latency at zero.
    struct Stage
    {
        int size = 0;
        int first_partition = 0;
        int partitions = 0;
    };

    int head = 0;
    std::vector<Stage> stages;

    // first_size and largest_size are powers of two, first_size ≤
    // largest_size; every size keeps at least min_partitions partitions
    // before the next one doubles it.
    static PartitionLayout for_taps (int taps, int first_size, int largest_size, int min_partitions);
};

// Zero-latency convolution of one or more channels with one long filter:
// the head runs directly on every sample, the stages in the frequency
// domain once per partition's worth of input. The output equals the direct
// sum y[n] = Σ taps[m] · x[n − m] up to float rounding, for any block
// length, with no latency. Everything is allocated and planned in the
// constructor; process() neither allocates nor locks.
class PartitionedConvolution
{
public:
    // taps[m] weighs x[n − m].
    PartitionedConvolution (const std::vector<float>& taps, int channels, const PartitionLayout& layout);
    ~PartitionedConvolution();

    void process (int channel, const float* input, float* output, int num_frames) noexcept;
    // Back to the state of a new convolution: no past input anywhere.
    void clear() noexcept;

    const PartitionLayout& Layout() const { return _layout; }

private:
    struct StageKernel;
    struct ChannelState;

    void process_chunk (ChannelState&, const float* input, float* output, int num_frames) noexcept;
    void append_to_history (ChannelState&, const float* input, int num_frames) noexcept;
    void run_stage (std::size_t stage, ChannelState&) noexcept;

    PartitionLayout _layout;
    // Head taps oldest first, so each output is one dot product with a
    // contiguous stretch of the history.
    Eigen::VectorXf _head;
    int _chunk = 1;
    int _lookback = 0;
    // The stages run on a copy of the taps scaled by this power of two
    // (exact both ways), so that huge or tiny weights neither overflow nor
    // lose precision in the transforms.
    float _stage_gain = 1.0f;
    std::vector<std::unique_ptr<StageKernel>> _kernels;
    std::vector<ChannelState> _channels;
    std::vector<float> _accumulator_real, _accumulator_imag;
    MultiplyAccumulate _multiply_accumulate = multiply_accumulate_for_this_cpu();
};
} // namespace neural
