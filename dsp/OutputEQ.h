#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

#include "dsp/SimdDispatch.h"

// Equaliser on the wet signal: high-pass, low-mid bell, high-mid bell and
// low-pass, second order each, on the first two channels.
//
// update() runs on the audio thread once per block. It redesigns a section only
// when its setting moved beyond a small tolerance, and writes the new
// coefficients into the section's existing coefficient object, so the audio
// thread never allocates and the filter states carry on through the change.
class OutputEQ
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // Raw biquad values b0, b1, b2, a0, a1, a2 (not yet divided by a0).
    using Design = std::array<float, 6>;

    enum class Section
    {
        highPass,
        lowMid,
        highMid,
        lowPass
    };

    // The filter states of one channel's four sections, in processing order
    // (high-pass, low-mid, high-mid, low-pass). Each section is a transposed
    // direct form II biquad, the same arithmetic as JUCE's IIR::Filter,
    // with the coefficients of the shared sets read once per block.
    class ChannelFilters
    {
    public:
        struct SectionState
        {
            float s1 = 0.0f, s2 = 0.0f;
        };

        void reset() noexcept { sections = {}; }

        std::array<SectionState, 4> sections;
    };

    // One block's stereo cascade, one frame at a time, for a caller that
    // weaves the equaliser into its own per-sample loop (so that independent
    // chains of work overlap). Coefficients and states are held in registers
    // from construction and the states are written back on destruction;
    // update() and prepare() must not run in between. The equaliser must be
    // prepared. The arithmetic is that of process().
    class StereoFrames
    {
    public:
#if LUMIVELLE_SSE2
        // Left in lane 0, right in lane 1: the same single-precision operations
        // in the same order as the scalar cascade, for half the instructions.
        struct PackedSection
        {
            __m128 b0, b1, b2, a1, a2, s1, s2;
        };
#endif

        explicit StereoFrames (OutputEQ& owner) noexcept;
        ~StereoFrames();
        StereoFrames (const StereoFrames&) = delete;
        StereoFrames& operator= (const StereoFrames&) = delete;

        void process (float& leftSample, float& rightSample) noexcept;

        // Whether both bells are flat (b == a, so b0 == 1) and still at rest:
        // each then passes its input on unchanged (value for value: a -0 may
        // come out as +0 from the full arithmetic) and stays at rest, as long
        // as no sample comes near the float range's end (|x| * |b1| must not
        // overflow; see canSkipFlatBells). Checked once per block.
        bool canSkipFlatBells (const float* left, const float* right, int numSamples) const noexcept;

        // process() without the two bells; only while canSkipFlatBells().
        void processSkippingFlatBells (float& leftSample, float& rightSample) noexcept;

    private:
        OutputEQ& eq;
#if LUMIVELLE_SSE2
        std::array<PackedSection, 4> sections;
#endif
    };

    OutputEQ();

    // Rederives all four designs for the rate from the last stored settings and
    // clears every filter state. May allocate.
    void prepare (double newSampleRate);

    // The user's settings of the sections, in the parameters' units. The
    // high-mid bell is fixed.
    struct Settings
    {
        float highPassFreq = 150.0f, lowMidFreq = 400.0f, lowMidGain = 0.0f, lowMidQ = 1.0f, lowPassFreq = 20000.0f;
    };

    // Clamps the settings to the parameters' ranges and redesigns the sections whose setting moved.
    // `blockLength` is the number of samples the designs filter before the
    // next update. A section's frequency moves by at most an octave per update
    // and per `glideSamples` samples; a longer move glides on over the next
    // updates. Filter states are kept across a redesign, and states left by a
    // design several octaves away would ring out far above the signal once
    // the new poles sit near z = 1. A section at rest (zero states, as after
    // a prepare) takes any move at once. Never allocates.
    // A setting that is not a finite number is ignored: the section keeps
    // its last target, so a stray NaN can never be designed or stored.
    void update (const Settings& settings, int blockLength) noexcept;

    // Whether a frequency is still gliding towards its last target: the next
    // update moves it on.
    bool isGliding() const noexcept;

    // Clears every filter state; designs and settings are kept.
    void reset() noexcept;

    static constexpr int glideSamples = 32;

    // Filters channel 0 through `left` and channel 1 through `right` in place;
    // further channels are left alone.
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    bool isPrepared() const noexcept
    {
        return prepared;
    }

    // The filter designs, shared with anything that draws the curve.
    static Design designHighPass (float frequency, double sampleRate) noexcept;
    static Design designPeak (float frequency, float gainDb, float q, double sampleRate) noexcept;
    static Design designLowPass (float frequency, double sampleRate) noexcept;

    const Coefficients& getCoefficients (Section section) const noexcept;

    // The high-mid bell is not user-controlled: it stays at this setting.
    static constexpr float fixedHighMidFreq = 4000.0f;
    static constexpr float fixedHighMidGain = 0.0f;
    static constexpr float fixedHighMidQ = 1.0f;

private:
    // One section's normalised coefficients, as the shared set holds them.
    struct Biquad
    {
        float b0, b1, b2, a1, a2;
    };
    using Cascade = std::array<Biquad, 4>;

    static void writeDesign (Coefficients& target, const Design& design) noexcept;
    Cascade currentCascade() const noexcept;
    template <size_t numChannels>
    static void filter (const Cascade& cascade, std::array<ChannelFilters*, numChannels> filters,
                        std::array<float*, numChannels> channels, int numSamples) noexcept;
    // Redesigns a bell when one of its settings moved beyond its tolerance.
    void updatePeak (Coefficients& target, float& storedFreq, float& storedGain, float& storedQ, float frequency,
                     float gainDb, float q) noexcept;
    bool isAtRest (Section section) const noexcept;

    double sampleRate = 44100.0;

    Coefficients::Ptr highPassCoefficients;
    Coefficients::Ptr lowMidCoefficients;
    Coefficients::Ptr highMidCoefficients;
    Coefficients::Ptr lowPassCoefficients;

    ChannelFilters left;
    ChannelFilters right;
    bool prepared = false;

    float highPassFreq = 150.0f;
    float lowMidFreq = 400.0f;
    float lowMidGain = 0.0f;
    float lowMidQ = 1.0f;
    float highMidFreq = fixedHighMidFreq;
    float highMidGain = fixedHighMidGain;
    float highMidQ = fixedHighMidQ;
    float lowPassFreq = 20000.0f;

    // Where the gliding frequencies are heading: the last finite settings.
    float highPassTarget = highPassFreq;
    float lowMidTarget = lowMidFreq;
    float lowPassTarget = lowPassFreq;
};

inline OutputEQ::Cascade OutputEQ::currentCascade() const noexcept
{
    const auto sectionOf = [] (const Coefficients& set)
    {
        const float* c = set.getRawCoefficients();
        return Biquad { c[0], c[1], c[2], c[3], c[4] };
    };
    return { sectionOf (*highPassCoefficients), sectionOf (*lowMidCoefficients), sectionOf (*highMidCoefficients),
             sectionOf (*lowPassCoefficients) };
}

#if LUMIVELLE_SSE2
// Inline, like process(), so that once a caller's loop is inlined the
// sections can live in registers rather than in memory.
inline OutputEQ::StereoFrames::StereoFrames (OutputEQ& owner) noexcept : eq (owner)
{
    const auto cascade = eq.currentCascade();
    for (size_t k = 0; k < sections.size(); ++k)
    {
        const auto& q = cascade[k];
        const auto& l = eq.left.sections[k];
        const auto& r = eq.right.sections[k];
        sections[k] = { _mm_set1_ps (q.b0),
                        _mm_set1_ps (q.b1),
                        _mm_set1_ps (q.b2),
                        _mm_set1_ps (q.a1),
                        _mm_set1_ps (q.a2),
                        _mm_setr_ps (l.s1, r.s1, 0.0f, 0.0f),
                        _mm_setr_ps (l.s2, r.s2, 0.0f, 0.0f) };
    }
}

inline OutputEQ::StereoFrames::~StereoFrames()
{
    for (size_t k = 0; k < sections.size(); ++k)
    {
        alignas (16) float s1[4], s2[4];
        _mm_store_ps (s1, sections[k].s1);
        _mm_store_ps (s2, sections[k].s2);
        eq.left.sections[k] = { s1[0], s2[0] };
        eq.right.sections[k] = { s1[1], s2[1] };
    }
}
namespace output_eq_detail
{
inline __m128 runSection (__m128 x, OutputEQ::StereoFrames::PackedSection& q) noexcept
{
    const __m128 y = _mm_add_ps (_mm_mul_ps (q.b0, x), q.s1);
    q.s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (q.b1, x), _mm_mul_ps (q.a1, y)), q.s2);
    q.s2 = _mm_sub_ps (_mm_mul_ps (q.b2, x), _mm_mul_ps (q.a2, y));
    return y;
}
} // namespace output_eq_detail

inline void OutputEQ::StereoFrames::process (float& leftSample, float& rightSample) noexcept
{
    __m128 x = _mm_unpacklo_ps (_mm_load_ss (&leftSample), _mm_load_ss (&rightSample));
    for (auto& q : sections)
        x = output_eq_detail::runSection (x, q);
    _mm_store_ss (&leftSample, x);
    _mm_store_ss (&rightSample, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1)));
}

inline void OutputEQ::StereoFrames::processSkippingFlatBells (float& leftSample, float& rightSample) noexcept
{
    __m128 x = _mm_unpacklo_ps (_mm_load_ss (&leftSample), _mm_load_ss (&rightSample));
    x = output_eq_detail::runSection (x, sections[0]);
    x = output_eq_detail::runSection (x, sections[3]);
    _mm_store_ss (&leftSample, x);
    _mm_store_ss (&rightSample, _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1)));
}
#endif
