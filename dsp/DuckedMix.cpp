/*
 * Sets up the mix ramp and the dry follower, and mixes each channel from per-sample shares that
 * computeShares works out once for all channels.
 */
#include "dsp/DuckedMix.h"

#include <cmath>

void DuckedMix::prepare (double sampleRate)
{
    const auto fs = static_cast<float> (sampleRate);
    mixSmoothed.reset (static_cast<int> (std::floor (0.05 * sampleRate)));
    // Each sample the envelope moves this fraction of the gap to the level, giving a 12 ms attack
    // time constant.
    outputAttack = 1.0f - std::exp (-1.0f / (0.012f * fs));
    outputRelease = 1.0f - std::exp (-1.0f / (0.25f * fs));
    outputEnvelope = 0.0f;
}

void DuckedMix::mixChannel (const float* dryShare, const float* wetShare, const float* dry, float* out,
                            int numSamples) noexcept
{
    // out holds the wet sample on entry and is overwritten with the mix.
    for (int i = 0; i < numSamples; ++i)
        out[i] = (dryShare[i] * dry[i] + wetShare[i] * out[i]) * outputGain;
}
