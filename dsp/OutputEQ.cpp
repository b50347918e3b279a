#include "dsp/OutputEQ.h"

#include "core/Parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// 1 / 0.707: both pass filters use Q = 0.707.
constexpr double inversePassQ = 1.4144272;

// Every design frequency stays below this fraction of the sample rate.
constexpr double maxDesignFraction = 0.49;

// Redesign thresholds: 0.01 Hz, 0.01 dB, 0.001 in Q.
constexpr float frequencyTolerance = 0.01f, gainTolerance = 0.01f, qTolerance = 0.001f;

bool movedFrom (float value, float stored, float tolerance) noexcept
{
    return std::abs (value - stored) >= tolerance;
}

// The largest factor one update may move a frequency by: an octave per
// glideSamples samples, and never more than an octave.
float glideFactor (int blockLength) noexcept
{
    if (blockLength >= OutputEQ::glideSamples)
        return 2.0f;
    return std::exp2 ((float) std::max (blockLength, 0) / (float) OutputEQ::glideSamples);
}

constexpr float noGlide = std::numeric_limits<float>::infinity();

float glideTowards (float target, float designed, float factor) noexcept
{
    const float glided = juce::jlimit (designed / factor, designed * factor, target);
    // The last step lands on the target itself, not merely within the
    // redesign tolerance of it, where the glide would stop.
    return std::abs (target - glided) < frequencyTolerance ? target : glided;
}

// The denominator a0 = 1, a1, a2 of a design worked out in double, rounded
// to float and kept strictly inside the stability triangle. Rounding alone
// can put the poles of a corner far below the sample rate on or outside the
// unit circle (20 Hz at 384 kHz lies a tenth of a float step inside it); a1
// then steps towards zero until both poles are inside. Callers fit their
// numerators to these rounded poles, so a pass band's gain stays exact.
struct Poles
{
    float a1, a2;
};

Poles roundedStablePoles (double a1, double a2) noexcept
{
    const float largestProduct = std::nextafter (1.0f, 0.0f);
    Poles poles { (float) a1, juce::jlimit (-largestProduct, largestProduct, (float) a2) };
    const auto inside = [&poles]
    {
        const auto p1 = (double) poles.a1, p2 = (double) poles.a2;
        return 1.0 + p1 + p2 > 0.0 && 1.0 - p1 + p2 > 0.0;
    };
    for (int step = 0; step < 64 && ! inside(); ++step)
        poles.a1 = std::nextafter (poles.a1, 0.0f);
    if (! inside())
        poles.a1 = 0.0f;
    return poles;
}

// The analog prototypes' tan (pi f / fs), with f held below Nyquist: at
// fs / 2 the poles reach the unit circle, and above it a design turns unstable.
double prewarped (float frequency, double rate) noexcept
{
    const double f = std::min ((double) frequency, maxDesignFraction * rate);
    return std::tan (juce::MathConstants<double>::pi * f / rate);
}

OutputEQ::Coefficients::Ptr makeUnitySection()
{
    // Six values so the object is second order from the start: later designs
    // are written into it without changing its size.
    return new OutputEQ::Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}
} // namespace

OutputEQ::OutputEQ()
    : highPassCoefficients (makeUnitySection()), lowMidCoefficients (makeUnitySection()),
      highMidCoefficients (makeUnitySection()), lowPassCoefficients (makeUnitySection())
{
    // Until prepare, process() leaves the signal as it is.
}

OutputEQ::Design OutputEQ::designHighPass (float frequency, double rate) noexcept
{
    const double k = prewarped (frequency, rate);
    const double n = 1.0 / (1.0 + inversePassQ * k + k * k);
    const auto poles = roundedStablePoles (2.0 * n * (k * k - 1.0), n * (1.0 - inversePassQ * k + k * k));
    // Nothing at DC, unity at Nyquist.
    const auto b0 = (float) ((1.0 - (double) poles.a1 + (double) poles.a2) / 4.0);
    return { b0, -2.0f * b0, b0, 1.0f, poles.a1, poles.a2 };
}

OutputEQ::Design OutputEQ::designPeak (float frequency, float gainDb, float q, double rate) noexcept
{
    const double linearGain = gainDb > -100.0f ? std::pow (10.0, 0.05 * gainDb) : 0.0;
    const double a = std::sqrt (std::max (1.0e-15, linearGain));
    const double centre = std::min (std::max ((double) frequency, 2.0), maxDesignFraction * rate);
    const double omega = juce::MathConstants<double>::twoPi * centre / rate;
    const double alpha = std::sin (omega) / (2.0 * (double) q);
    const double a0 = 1.0 + alpha / a;
    const auto poles = roundedStablePoles (-2.0 * std::cos (omega) / a0, (1.0 - alpha / a) / a0);
    // A bell leaves DC alone: b1 = a1 and b0 + b2 = 1 + a2.
    const auto b0 = (float) ((1.0 + alpha * a) / a0);
    const auto b2 = (float) (1.0 + (double) poles.a2 - (double) b0);
    return { b0, poles.a1, b2, 1.0f, poles.a1, poles.a2 };
}

OutputEQ::Design OutputEQ::designLowPass (float frequency, double rate) noexcept
{
    const double k = 1.0 / prewarped (frequency, rate);
    const double n = 1.0 / (1.0 + inversePassQ * k + k * k);
    const auto poles = roundedStablePoles (2.0 * n * (1.0 - k * k), n * (1.0 - inversePassQ * k + k * k));
    // Unity at DC, nothing at Nyquist.
    const auto b0 = (float) ((1.0 + (double) poles.a1 + (double) poles.a2) / 4.0);
    return { b0, 2.0f * b0, b0, 1.0f, poles.a1, poles.a2 };
}

void OutputEQ::writeDesign (Coefficients& target, const Design& design) noexcept
{
    // Assigning raw values normalises by a0 in place; the object already holds
    // five values, so its storage is reused.
    target = design;
}

void OutputEQ::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    writeDesign (*highPassCoefficients, designHighPass (highPassFreq, sampleRate));
    writeDesign (*lowMidCoefficients, designPeak (lowMidFreq, lowMidGain, lowMidQ, sampleRate));
    writeDesign (*highMidCoefficients, designPeak (highMidFreq, highMidGain, highMidQ, sampleRate));
    writeDesign (*lowPassCoefficients, designLowPass (lowPassFreq, sampleRate));

    reset();
    prepared = true;
}

void OutputEQ::update (const Settings& settings, int blockLength) noexcept
{
    // A value that is not finite keeps the last one; a finite one is held to
    // its parameter's range.
    const auto settle = [] (Param p, float value, float last)
    {
        return std::isfinite (value) ? juce::jlimit (specOf (p).start, specOf (p).end, value) : last;
    };
    highPassTarget = settle (Param::reverbHighPass, settings.highPassFreq, highPassTarget);
    lowMidTarget = settle (Param::eqLowMidFreq, settings.lowMidFreq, lowMidTarget);
    lowPassTarget = settle (Param::eqLowPassFreq, settings.lowPassFreq, lowPassTarget);
    const float gain = settle (Param::eqLowMidGain, settings.lowMidGain, lowMidGain);
    const float q = settle (Param::eqLowMidQ, settings.lowMidQ, lowMidQ);

    const float glide = glideFactor (blockLength);
    // Filters at rest (as after a prepare) hold nothing that could ring.
    const auto glideOf = [this, glide] (Section section)
    {
        return isAtRest (section) ? noGlide : glide;
    };

    const float highPass = glideTowards (highPassTarget, highPassFreq, glideOf (Section::highPass));
    if (movedFrom (highPass, highPassFreq, frequencyTolerance))
    {
        highPassFreq = highPass;
        writeDesign (*highPassCoefficients, designHighPass (highPassFreq, sampleRate));
    }

    const float frequency = glideTowards (lowMidTarget, lowMidFreq, glideOf (Section::lowMid));
    updatePeak (*lowMidCoefficients, lowMidFreq, lowMidGain, lowMidQ, frequency, gain, q);

    updatePeak (*highMidCoefficients, highMidFreq, highMidGain, highMidQ, fixedHighMidFreq, fixedHighMidGain,
                fixedHighMidQ);

    const float lowPass = glideTowards (lowPassTarget, lowPassFreq, glideOf (Section::lowPass));
    if (movedFrom (lowPass, lowPassFreq, frequencyTolerance))
    {
        lowPassFreq = lowPass;
        writeDesign (*lowPassCoefficients, designLowPass (lowPassFreq, sampleRate));
    }
}

bool OutputEQ::isGliding() const noexcept
{
    return movedFrom (highPassTarget, highPassFreq, frequencyTolerance)
           || movedFrom (lowMidTarget, lowMidFreq, frequencyTolerance)
           || movedFrom (lowPassTarget, lowPassFreq, frequencyTolerance);
}

void OutputEQ::reset() noexcept
{
    left.reset();
    right.reset();
}

bool OutputEQ::isAtRest (Section section) const noexcept
{
    const auto k = static_cast<size_t> (section);
    for (const auto* channel : { &left, &right })
    {
        const auto& state = channel->sections[k];
        if (state.s1 != 0.0f || state.s2 != 0.0f)
            return false;
    }
    return true;
}

void OutputEQ::updatePeak (Coefficients& target, float& storedFreq, float& storedGain, float& storedQ, float frequency,
                           float gainDb, float q) noexcept
{
    if (movedFrom (frequency, storedFreq, frequencyTolerance) || movedFrom (gainDb, storedGain, gainTolerance)
        || movedFrom (q, storedQ, qTolerance))
    {
        storedFreq = frequency;
        storedGain = gainDb;
        storedQ = q;
        writeDesign (target, designPeak (frequency, gainDb, q, sampleRate));
    }
}

// The cascade over a block, channels side by side so their independent
// recursions overlap. Coefficients and states stay in registers.
template <size_t numChannels>
void OutputEQ::filter (const Cascade& cascade, std::array<ChannelFilters*, numChannels> filters,
                       std::array<float*, numChannels> channels, int numSamples) noexcept
{
    std::array<std::array<ChannelFilters::SectionState, 4>, numChannels> states;
    for (size_t c = 0; c < numChannels; ++c)
        states[c] = filters[c]->sections;

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            float x = channels[c][i];
            for (size_t k = 0; k < cascade.size(); ++k)
            {
                const auto& q = cascade[k];
                auto& s = states[c][k];
                const float y = q.b0 * x + s.s1;
                s.s1 = q.b1 * x - q.a1 * y + s.s2;
                s.s2 = q.b2 * x - q.a2 * y;
                x = y;
            }
            channels[c][i] = x;
        }
    }

    for (size_t c = 0; c < numChannels; ++c)
        filters[c]->sections = states[c];
}

#if LUMIVELLE_SSE2
namespace
{
// Whether every |x| of both channels is below `limit` (a NaN is not), four
// samples of each channel at a time.
bool allBelow (const float* left, const float* right, int numSamples, float limit) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 limits = _mm_set1_ps (limit);
    __m128 outside = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        outside = _mm_or_ps (outside, _mm_cmpnlt_ps (_mm_and_ps (magnitude, _mm_loadu_ps (left + i)), limits));
        outside = _mm_or_ps (outside, _mm_cmpnlt_ps (_mm_and_ps (magnitude, _mm_loadu_ps (right + i)), limits));
    }
    bool below = _mm_movemask_ps (outside) == 0;
    for (; i < numSamples; ++i)
        below = below && std::abs (left[i]) < limit && std::abs (right[i]) < limit;
    return below;
}
} // namespace
#endif

bool OutputEQ::StereoFrames::canSkipFlatBells (const float* leftSamples, const float* rightSamples,
                                               int numSamples) const noexcept
{
#if LUMIVELLE_SSE2
    const auto cascade = eq.currentCascade();
    const auto flatAndAtRest = [&] (size_t k)
    {
        const auto& q = cascade[k];
        const auto& l = eq.left.sections[k];
        const auto& r = eq.right.sections[k];
        return q.b0 == 1.0f && q.b1 == q.a1 && q.b2 == q.a2 && l.s1 == 0.0f && l.s2 == 0.0f && r.s1 == 0.0f
               && r.s2 == 0.0f;
    };
    if (! flatAndAtRest (1) || ! flatAndAtRest (2))
        return false;

    // b1 * x - a1 * x is exactly 0 unless the products overflow; |b1| < 2,
    // so samples below 1e37 keep the bells at rest.
    return allBelow (leftSamples, rightSamples, numSamples, 1.0e37f);
#else
    juce::ignoreUnused (leftSamples, rightSamples, numSamples);
    return false;
#endif
}

#if ! LUMIVELLE_SSE2
// Without vectors each frame goes through the scalar cascade, states in place.
OutputEQ::StereoFrames::StereoFrames (OutputEQ& owner) noexcept : eq (owner) {}
OutputEQ::StereoFrames::~StereoFrames() = default;

void OutputEQ::StereoFrames::process (float& leftSample, float& rightSample) noexcept
{
    filter<2> (eq.currentCascade(), { &eq.left, &eq.right }, { &leftSample, &rightSample }, 1);
}

void OutputEQ::StereoFrames::processSkippingFlatBells (float& leftSample, float& rightSample) noexcept
{
    process (leftSample, rightSample);
}
#endif

void OutputEQ::process (juce::AudioBuffer<float>& buffer) noexcept
{
    process (buffer, 0, buffer.getNumSamples());
}

void OutputEQ::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (! prepared || numSamples < 1)
        return;

    if (buffer.getNumChannels() >= 2)
    {
        StereoFrames frames (*this);
        auto* leftChannel = buffer.getWritePointer (0, startSample);
        auto* rightChannel = buffer.getWritePointer (1, startSample);
        for (int i = 0; i < numSamples; ++i)
            frames.process (leftChannel[i], rightChannel[i]);
    }
    else if (buffer.getNumChannels() == 1)
        filter<1> (currentCascade(), { &left }, { buffer.getWritePointer (0, startSample) }, numSamples);
}

const OutputEQ::Coefficients& OutputEQ::getCoefficients (Section section) const noexcept
{
    switch (section)
    {
        case Section::highPass:
            return *highPassCoefficients;
        case Section::lowMid:
            return *lowMidCoefficients;
        case Section::highMid:
            return *highMidCoefficients;
        case Section::lowPass:
            return *lowPassCoefficients;
    }
    return *highPassCoefficients;
}
