#pragma once

#include "neural/Buffer.h"
#include "neural/PartitionedConvolution.h"

#include <Eigen/Dense>
#include <memory>
#include <vector>

namespace neural
{
// Finite impulse response filter over the input history, plus a constant
// bias. Parameter layout: tap on x[n], x[n-1], ..., x[n-R+1], then the bias
// when there is one.
//
// Short filters run in direct form, one dot product per sample. Long ones
// run as a zero-latency partitioned convolution, whose cost grows with log R
// rather than R; it keeps its own history, so it neither grows nor forgets
// it for a block longer than any before.
class Linear : public Buffer
{
public:
    enum class Form
    {
        automatic,
        direct,
        partitioned
    };

    // Under Form::automatic, receptive fields from this length up run
    // partitioned: the measured crossover (at 160 taps the two forms cost
    // the same; from 192 the partitioned one is faster for blocks of 1 to 256).
    static constexpr int PARTITIONED_FROM = 192;

    Linear (int in_channels, int out_channels, int receptive_field, bool bias, const std::vector<float>& weights,
            double expected_sample_rate, Form form = Form::automatic);

    void process (float** input, float** output, int num_frames) override;
    void ClearHistory() noexcept override;

    bool IsPartitioned() const { return _partitioned != nullptr; }

    // The layout long filters run with.
    static PartitionLayout partition_layout (int receptive_field);

protected:
    // Oldest-sample first, so each output is one dot product with a
    // contiguous stretch of the history.
    Eigen::VectorXf _weight;
    float _bias = 0.0f;

private:
    void process_direct (float** input, float** output, int num_frames);
    void process_partitioned (float** input, float** output, int num_frames) noexcept;
    void silence_extra_outputs (float** output, int num_frames) const;

    std::unique_ptr<PartitionedConvolution> _partitioned;
};
} // namespace neural
