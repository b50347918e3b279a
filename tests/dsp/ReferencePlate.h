/*
 * A stereo plate reverb written for plainness. Each sample passes through a pre-delay, a one-pole
 * bandwidth filter and a mono sum, then four diffusing allpasses. It then feeds a tank of two
 * cross-fed halves; each has a modulated allpass, a delay, damping, lift and glow filters, another
 * allpass and a second delay. Taps on the tank delays are summed into left and right, DC-blocked
 * and set to width. prepare() must come first, since it sets the rate and sizes every ring;
 * setSize() should come before setDecayTime() and setDamping(), which read the size.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

// A deliberately plain plate used only to check the optimised one: rings of
// the nominal length indexed with a modulo, every working length recomputed at
// every read, the taps written out one by one. Slow and obvious by design.
class ReferencePlate
{
public:
    void prepare (double fs)
    {
        // D() reads sampleRate, so it must be set before any ring is sized.
        sampleRate = fs;
        const float keptSize = size;
        // Size and excursion are held at the size-2 values while rings are allocated, so every
        // length below is the size-2 length.
        size = 2.0f;
        excursion = 16.0f * (float) (fs / 29761.0);
        // Room for the modulation swing: at 48 kHz the excursion here is about 25.8 samples, so
        // the margin is 27.
        const int margin = (int) (excursion + 2.0f);

        // setPreDelayMs caps the delay at trunc(0.2 fs), which stays within this length; 9605
        // slots at 48 kHz.
        const int preDelayLength = (int) (0.2 * fs) + 5;
        preDelayLeft.allocate (preDelayLength);
        preDelayRight.allocate (preDelayLength);

        const int diffuserLengths[] = { 142, 107, 379, 277 };
        for (int i = 0; i < 4; ++i)
            diffusers[i].allocate (D (diffuserLengths[i]) + margin + 4);

        allpass1.allocate (D (672) + margin + 4);
        delay1.allocate (D (4453) + margin + 1);
        allpass2.allocate (D (1800) + margin + 4);
        delay2.allocate (D (3720) + margin + 1);
        allpass3.allocate (D (908) + margin + 4);
        delay3.allocate (D (4217) + margin + 1);
        allpass4.allocate (D (2656) + margin + 4);
        delay4.allocate (D (3163) + margin + 1);

        size = keptSize;
        // Excursion for the kept size; at size 2 it equals the value used for allocation above.
        excursion = (float) (fs / 29761.0) * 8.0f * size;

        // Ramps of 0.1 s for decay and 0.05 s for damping; starting at the targets means the first
        // block does not ramp.
        decaySmoothed.reset ((int) std::floor (0.1 * fs));
        decaySmoothed.setCurrentAndTargetValue (decayTarget);
        dampingSmoothed.reset ((int) std::floor (0.05 * fs));
        dampingSmoothed.setCurrentAndTargetValue (dampingTarget);

        // One-pole coefficients 1 − e^(−ω/fs) for the lift and glow low-passes; the envelope
        // follower's time constants are 0.5 ms for attack and 150 ms for release.
        liftCoefficient = 1.0f - std::exp (-2827.4333f / (float) fs);
        glowCoefficient = 1.0f - std::exp (-34557.52f / (float) fs);
        envelopeAttack = 1.0f - std::exp (-1.0f / (0.0005f * (float) fs));
        envelopeRelease = 1.0f - std::exp (-1.0f / (0.15f * (float) fs));
        // Clears the new rings and all filter and LFO state; dcCoefficient is not touched by
        // reset, so setting it afterwards is harmless.
        reset();
        dcCoefficient = std::exp (-62.831856f / (float) fs);
    }

    void reset()
    {
        // Zeros contents and rewinds write positions but keeps each ring's length.
        for (Ring* ring : { &preDelayLeft, &preDelayRight, &diffusers[0], &diffusers[1], &diffusers[2], &diffusers[3],
                            &allpass1, &delay1, &allpass2, &delay2, &allpass3, &delay3, &allpass4, &delay4 })
            ring->clear();
        bandwidthLeft = bandwidthRight = dampLeft = dampRight = 0.0f;
        liftLeft = liftRight = glowLeft = glowRight = 0.0f;
        tankOutLeft = tankOutRight = 0.0f;
        lfoPhase1 = lfoPhase2 = lfoPhase3 = 0.0f;
        dcOutLeft = dcOutRight = dcInLeft = dcInRight = 0.0f;
        inputEnvelope = 0.0f;
    }

    void setSize (float s)
    {
        size = s;
        // Only the excursion follows; rings stay at the lengths prepare() gave them.
        excursion = (float) (sampleRate / 29761.0) * 8.0f * s;
    }

    void setDecayTime (float t)
    {
        // A floor of 10 ms keeps the exponent finite.
        t = std::max (t, 0.01f);
        // Chosen so g raised to t / (0.13064916 · size) is 10^−3, a 60 dB drop; at size 1 and 1 s,
        // g ≈ 0.405.
        float g = std::pow (10.0f, (size * 0.13064916f * (-3.0f)) / t);
        // At most 0.9899, so very long times cannot give a gain of one or more.
        g = std::min (g, 0.9899f);
        if (g < 0.0f)
            g = 0.0f;
        decayTarget = g;
        decaySmoothed.setTargetValue (g);
    }

    void setDamping()
    {
        const float fs = (float) sampleRate;
        float b = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-125663.71f / fs));
        // At size 1 these two steps undo each other and c equals b; other sizes bend b through the
        // power.
        float c = std::pow (b / (2.0f - b), size);
        c = 2.0f * c / (c + 1.0f);
        const float lo = 1.0f - std::exp (-753.98224f / fs);
        // Bounded below by a one-pole coefficient of its own and above by 1.
        dampingTarget = c < lo ? lo : std::min (c, 1.0f);
        dampingSmoothed.setTargetValue (dampingTarget);
    }

    void setLift (float l)
    {
        const float x = 1.0f - 0.85f * juce::jlimit (0.0f, 1.0f, l);
        // Example: amount 1 at size 1 gives 1 − 0.15 = 0.85; amount 0 gives 0, no lift.
        liftAmount = juce::jlimit (0.0f, 1.0f, 1.0f - std::pow (x, size));
    }

    void setGlow (float g)
    {
        const float y = juce::jlimit (0.0f, 1.0f, 1.0f - g);
        // Example: glow 0 at size 1 gives 1 − 0.02 = 0.98, the strongest high cut; glow 1 gives 0.
        glowAmount = juce::jlimit (0.0f, 1.0f, 1.0f - std::pow (0.02f, y * size));
    }

    // Bounded to 0.1..0.9999; the default 0.9995 applies until this is called.
    void setBandwidth (float b) { bandwidth = b < 0.1f ? 0.1f : std::min (b, 0.9999f); }
    void setWidth (float w) { width = w; }

    void setPreDelayMs (float ms)
    {
        // Rounds half up: 10 ms at 48 kHz gives 480 samples, 0.01 ms gives 0.48 and so 0.
        float p = std::trunc ((float) sampleRate * (ms * 0.001f) + 0.5f);
        p = std::min (p, (float) std::trunc (0.2 * sampleRate));
        preDelaySamples = std::max ((int) p, 0);
    }

    void process (float* left, float* right, int n)
    {
        const float twoPi = juce::MathConstants<float>::twoPi;
        // Radians per sample per hertz; each LFO adds its rate in Hz times this.
        const float omega = twoPi / (float) sampleRate;

        for (int i = 0; i < n; ++i)
        {
            // The LFOs run at 0.1, 0.073 and 0.137 Hz; each step is far below 2π, so one
            // subtraction keeps a phase in range.
            lfoPhase1 += 0.1f * omega;
            lfoPhase2 += 0.073f * omega;
            lfoPhase3 += 0.137f * omega;
            if (lfoPhase1 > twoPi)
                lfoPhase1 -= twoPi;
            if (lfoPhase2 > twoPi)
                lfoPhase2 -= twoPi;
            if (lfoPhase3 > twoPi)
                lfoPhase3 -= twoPi;
            // Modulation in samples, ±excursion; the right allpass uses the mean of the second and
            // third LFOs.
            const float m1 = sine (lfoPhase1) * excursion;
            const float m2 = sine (lfoPhase2) * excursion;
            const float m3 = sine (lfoPhase3) * excursion;

            // Smoothers advance once per sample, so a new decay or damping target ramps in over
            // the set time.
            const float g = decaySmoothed.getNextValue();
            const float d = dampingSmoothed.getNextValue();

            preDelayLeft.write (left[i]);
            preDelayRight.write (right[i]);
            // afterWrite(0) returns the sample just written, so zero pre-delay means no delay.
            const float pL = preDelayLeft.afterWrite (preDelaySamples);
            const float pR = preDelayRight.afterWrite (preDelaySamples);

            bandwidthLeft += bandwidth * (pL - bandwidthLeft);
            bandwidthRight += bandwidth * (pR - bandwidthRight);
            // Both channels enter the tank as one mono signal.
            float x = 0.5f * (bandwidthLeft + bandwidthRight);

            const float a = std::abs (x);
            // Attack coefficient while the level rises above the envelope, release while it falls
            // or holds.
            inputEnvelope += (a - inputEnvelope) * (a <= inputEnvelope ? envelopeRelease : envelopeAttack);
            // Ducks the loop gain with input level: an envelope of 0.5 gives G = 0.94 g; at about
            // 8.3 and above G is 0.
            const float G = g * std::max (0.0f, 1.0f - 0.12f * inputEnvelope);

            // Four plain allpasses with alternating signs of k diffuse the input before the tank.
            x = plainAllpass (diffusers[0], 0.75f, D (142), x);
            x = plainAllpass (diffusers[1], -0.75f, D (107), x);
            x = plainAllpass (diffusers[2], 0.75f, D (379), x);
            x = plainAllpass (diffusers[3], -0.75f, D (277), x);

            // left half
            {
                // tankOutRight still holds the previous sample's value, so each half hears the
                // other one sample late.
                float u = x + G * tankOutRight;
                u = modulatedAllpass (allpass1, (float) D (672) + m1, u);
                delay1.write (u);
                float s = delay1.afterWrite (D (4453));
                // One-pole damping low-pass, then the loop gain G.
                dampLeft += d * (s - dampLeft);
                s = dampLeft * G;
                liftLeft += liftCoefficient * (s - liftLeft);
                // Takes away liftAmount times the low-passed part.
                s = s - liftAmount * liftLeft;
                glowLeft += glowCoefficient * (s - glowLeft);
                // Takes away glowAmount times the part above the glow low-pass.
                s = s - glowAmount * (s - glowLeft);
                s = plainAllpass (allpass2, 0.625f, D (1800), s);
                delay2.write (s);
            }
            // right half
            {
                float u = x + G * tankOutLeft;
                u = modulatedAllpass (allpass3, (float) D (908) + 0.5f * (m2 + m3), u);
                delay3.write (u);
                float s = delay3.afterWrite (D (4217));
                dampRight += d * (s - dampRight);
                s = dampRight * G;
                liftRight += liftCoefficient * (s - liftRight);
                s = s - liftAmount * liftRight;
                glowRight += glowCoefficient * (s - glowRight);
                s = s - glowAmount * (s - glowRight);
                s = plainAllpass (allpass4, 0.625f, D (2656), s);
                delay4.write (s);
            }
            // Updated only after both halves have used the old values; moving either earlier would
            // change what the right half is fed.
            tankOutLeft = delay2.afterWrite (D (3720));
            tankOutRight = delay4.afterWrite (D (3163));

            // All taps read after this sample's writes; afterWrite(d) returns the value written d
            // writes ago.
            float leftMain = 0.0f;
            leftMain += delay2.afterWrite (D (266));
            leftMain += delay2.afterWrite (D (2974));
            leftMain += delay3.afterWrite (D (1996));
            leftMain -= delay2.afterWrite (D (1990));
            leftMain -= delay3.afterWrite (D (1066));

            float leftExtra = 0.0f;
            leftExtra += delay2.afterWrite (D (719));
            leftExtra -= delay3.afterWrite (D (431));
            leftExtra -= delay2.afterWrite (D (1453));
            leftExtra += delay3.afterWrite (D (1571));
            leftExtra += delay2.afterWrite (D (2431));
            leftExtra -= delay3.afterWrite (D (2803));
            leftExtra -= delay2.afterWrite (D (3307));
            leftExtra += delay3.afterWrite (D (3593));
            // The last three taps of each extra sum are weighted ±0.9 rather than ±1.
            leftExtra += 0.9f * delay3.afterWrite (D (97));
            leftExtra += -0.9f * delay3.afterWrite (D (233));
            leftExtra += 0.9f * delay3.afterWrite (D (419));

            float rightMain = 0.0f;
            rightMain += delay4.afterWrite (D (353));
            rightMain += delay1.afterWrite (D (2673));
            rightMain -= delay4.afterWrite (D (2111));
            rightMain -= delay1.afterWrite (D (335));
            rightMain -= delay1.afterWrite (D (121));

            float rightExtra = 0.0f;
            rightExtra += delay4.afterWrite (D (887));
            rightExtra -= delay1.afterWrite (D (953));
            rightExtra -= delay4.afterWrite (D (1499));
            rightExtra += delay1.afterWrite (D (1747));
            rightExtra += delay4.afterWrite (D (2557));
            rightExtra -= delay1.afterWrite (D (3181));
            rightExtra -= delay4.afterWrite (D (3011));
            rightExtra += delay1.afterWrite (D (3907));
            rightExtra += -0.9f * delay1.afterWrite (D (149));
            rightExtra += 0.9f * delay1.afterWrite (D (307));
            rightExtra += -0.9f * delay1.afterWrite (D (487));

            const float xL = 0.81f * (leftMain + 0.5f * leftExtra);
            // Right is scaled by a factor that depends on G: 1 at G = 1 and about 0.89 at G = 0.
            const float xR = 0.81f * (rightMain + 0.5f * rightExtra)
                             * (1.0f + 0.6f * (std::sqrt (3.0f * G + 2.0f) / std::sqrt (2.0f * G + 3.0f) - 1.0f));

            // One-pole DC blocker y = p·y₁ + x − x₁ with pole dcCoefficient.
            const float yL = dcCoefficient * dcOutLeft + xL - dcInLeft;
            const float yR = dcCoefficient * dcOutRight + xR - dcInRight;
            dcOutLeft = yL;
            dcOutRight = yR;
            dcInLeft = xL;
            dcInRight = xR;

            // Width 1 keeps yL and yR; width 0 sends mid to both sides.
            const float mid = 0.5f * (yL + yR);
            const float side = 0.5f * (yL - yR) * width;
            left[i] = mid + side;
            right[i] = mid - side;
        }
    }

private:
    // Fixed-length circular buffer; writing advances the index modulo the length, and reads are
    // indexed back from it.
    struct Ring
    {
        std::vector<float> data;
        int writeIndex = 0;

        void allocate (int length)
        {
            data.assign ((size_t) length, 0.0f);
            writeIndex = 0;
        }
        void clear()
        {
            std::fill (data.begin(), data.end(), 0.0f);
            writeIndex = 0;
        }
        int length() const { return (int) data.size(); }
        // Positive result for negative i: wrap(−1, 10) is 9.
        static int wrap (int i, int n) { return ((i % n) + n) % n; }

        void write (float v)
        {
            data[(size_t) writeIndex] = v;
            writeIndex = (writeIndex + 1) % length();
        }
        // afterWrite(0) is the newest sample; beforeWrite(1) is that same sample read before the
        // next write, and beforeWrite(0) is the slot about to be overwritten.
        float afterWrite (int delay) const { return data[(size_t) wrap (writeIndex - 1 - delay, length())]; }
        float beforeWrite (int delay) const { return data[(size_t) wrap (writeIndex - delay, length())]; }
    };

    // Scales a length by size and sampleRate / 29761, rounded to nearest, at least 1: at fs 29761
    // and size 2, D(142) is 284.
    int D (int referenceLength) const
    {
        const double value = (double) size * (sampleRate * referenceLength / 29761.0);
        return std::max (1, (int) std::trunc (value + 0.5));
    }

    // The float nearest to the true sine of the phase: a float sin() may be
    // a rounding step off, and the modulated delay would then round
    // differently now and then.
    static float sine (float phase) { return (float) std::sin ((double) phase); }

    // Schroeder allpass: feed the input minus k times the delayed value, output k times that plus
    // the delayed value.
    static float plainAllpass (Ring& ring, float k, int delay, float x)
    {
        const float e = ring.beforeWrite (delay);
        const float v = x - k * e;
        ring.write (v);
        return k * v + e;
    }

    static float modulatedAllpass (Ring& ring, float p, float u)
    {
        // Whole and fractional parts of the modulated delay; p must be non-negative for trunc to
        // split it this way.
        const int j = (int) std::trunc (p);
        const float f = p - (float) j;
        const int jPrime = std::max (j, 1);
        const float P0 = ring.beforeWrite (j + 2);
        const float P1 = ring.beforeWrite (j + 1);
        const float P2 = ring.beforeWrite (j);
        const float P3 = ring.beforeWrite (jPrime - 1);
        // Four-point cubic over the taps: f = 0 gives P1, and f → 1 reaches P2, the tap one sample
        // closer.
        const float y =
            P1
            + f
                  * (0.5f * (P2 - P0)
                     + f * (P0 - 2.5f * P1 + 2.0f * P2 - 0.5f * P3 + f * (0.5f * (P3 - P0) + 1.5f * (P1 - P2))));
        const float v = u - 0.75f * y;
        ring.write (v);
        return 0.75f * v + y;
    }

    // Holds 44100 until prepare() sets the real rate.
    double sampleRate = 44100.0;
    Ring preDelayLeft, preDelayRight;
    int preDelaySamples = 0;
    float bandwidth = 0.9995f;
    float bandwidthLeft = 0.0f, bandwidthRight = 0.0f;
    Ring diffusers[4];
    Ring allpass1, delay1, allpass2, delay2, allpass3, delay3, allpass4, delay4;
    float dampLeft = 0.0f, dampRight = 0.0f;
    float tankOutLeft = 0.0f, tankOutRight = 0.0f;
    float liftLeft = 0.0f, liftRight = 0.0f, liftCoefficient = 0.0f, liftAmount = 0.0f;
    float glowLeft = 0.0f, glowRight = 0.0f, glowCoefficient = 0.0f, glowAmount = 0.0f;
    float lfoPhase1 = 0.0f, lfoPhase2 = 0.0f, lfoPhase3 = 0.0f;
    float excursion = 8.0f;
    float dcCoefficient = 0.998f;
    float dcOutLeft = 0.0f, dcOutRight = 0.0f, dcInLeft = 0.0f, dcInRight = 0.0f;
    // Starting values used until prepare() sets current values to the targets.
    juce::SmoothedValue<float> decaySmoothed { 0.5f }, dampingSmoothed { 0.0005f };
    float decayTarget = 0.5f, dampingTarget = 0.0005f;
    float size = 1.0f;
    float width = 1.0f;
    float inputEnvelope = 0.0f;
    float envelopeAttack = 0.0f, envelopeRelease = 0.0f;
};
