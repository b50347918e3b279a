/*
 * Loads the tone model file shipped in the source tree and checks its channel counts, sample rate
 * and loudness flag. It then measures the model's gain with cosines at 0 Hz, 100 Hz and 10 kHz:
 * flat in the lows, and a cut of between 4 and 7 dB at 10 kHz.
 */
#include "neural/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace
{
const std::filesystem::path shipped_model =
    std::filesystem::path (LUMIVELLE_SOURCE_DIR) / "models" / "warm-tilt.tonemodel";

// Steady-state gain in dB of the model for a sine (0 Hz: a constant).
double gain_db (neural::DSP& model, double frequency)
{
    constexpr int length = 9600;
    // 9600 samples are 0.2 s at 48 kHz. Only the second half counts, so the filter's start-up
    // transient is left out of the power ratio.
    constexpr int settled = 4800;
    std::vector<float> input (length), output (length);
    for (int n = 0; n < length; ++n)
        input[std::size_t (n)] = float (std::cos (2.0 * M_PI * frequency * n / 48000.0));
    float* inputs[] = { input.data() };
    float* outputs[] = { output.data() };
    model.process (inputs, outputs, length);

    double input_power = 0.0, output_power = 0.0;
    for (std::size_t n = settled; n < length; ++n)
    {
        input_power += double (input[n]) * input[n];
        output_power += double (output[n]) * output[n];
    }
    // Ratio of summed powers in dB: an output at half the input's power gives about -3 dB.
    return 10.0 * std::log10 (output_power / input_power);
}
} // namespace

TEST (ShippedModel, KeepsTheLowsAndSoftensTheHighs)
{
    auto model = neural::get_dsp (shipped_model);
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->NumInputChannels(), 1);
    EXPECT_EQ (model->NumOutputChannels(), 1);
    EXPECT_EQ (model->GetExpectedSampleRate(), 48000.0);
    EXPECT_TRUE (model->HasLoudness());

    EXPECT_NEAR (gain_db (*model, 0.0), 0.0, 0.1);
    EXPECT_NEAR (gain_db (*model, 100.0), 0.0, 0.1);
    const double at_10k = gain_db (*model, 10000.0);
    EXPECT_LT (at_10k, -4.0);
    EXPECT_GT (at_10k, -7.0) << "a gentle tilt, not a low-pass";
}
