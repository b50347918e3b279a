#pragma once

#include "neural/Buffer.h"

#include <Eigen/Dense>
#include <vector>

namespace neural
{
// Finite impulse response filter over the input history, plus a constant
// bias. Parameter layout: tap on x[n], x[n-1], ..., x[n-R+1], then the bias
// when there is one.
class Linear : public Buffer
{
public:
    Linear (int in_channels, int out_channels, int receptive_field, bool bias,
            const std::vector<float>& weights, double expected_sample_rate);

    void process (float** input, float** output, int num_frames) override;

protected:
    // Oldest-sample first, so each output is one dot product with a
    // contiguous stretch of the history.
    Eigen::VectorXf _weight;
    float _bias = 0.0f;
};
} // namespace neural
