#pragma once

#include <fftw3.h>

#include <complex>
#include <memory>

namespace neural
{
// A real transform of one even length and its inverse, planned once on
// buffers it owns. Planning (and destroying a plan) takes a process-wide
// lock, because the FFT library's planner is not thread-safe; so a RealFft
// is made and destroyed off the audio thread, and only forward() and
// inverse(), which neither lock nor allocate, run on it.
class RealFft
{
public:
    explicit RealFft (int length);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int Length() const { return _length; }
    int Bins() const { return _length / 2 + 1; }

    float* Time() { return _time.get(); }
    std::complex<float>* Spectrum() { return _spectrum.get(); }

    // Time() to Spectrum().
    void forward() noexcept;
    // Spectrum() to Time(), unnormalised (scaled by Length()); overwrites
    // Spectrum().
    void inverse() noexcept;

private:
    struct FftwFree
    {
        void operator() (void* memory) const noexcept { fftwf_free (memory); }
    };

    int _length;
    std::unique_ptr<float[], FftwFree> _time;
    std::unique_ptr<std::complex<float>[], FftwFree> _spectrum;
    fftwf_plan _forward = nullptr;
    fftwf_plan _inverse = nullptr;
};
} // namespace neural
