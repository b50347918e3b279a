#include "neural/RealFft.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

namespace neural
{
namespace
{
// Held while planning or destroying plans. Other code in the process (a
// host, another plug-in) may plan with the same FFT library without knowing
// of this lock, so the library's own planner lock is switched on too, once.
std::mutex& planner_mutex()
{
    static std::mutex mutex;
    return mutex;
}

void make_planner_thread_safe_once()
{
    static bool done = false;
    if (! done)
        fftwf_make_planner_thread_safe();
    done = true;
}

template <typename T>
T* allocate_zeroed (std::size_t count)
{
    auto* memory = static_cast<T*> (fftwf_malloc (sizeof (T) * count));
    if (memory == nullptr)
        throw std::bad_alloc();
    std::fill (memory, memory + count, T {});
    return memory;
}

fftwf_complex* as_fftw (std::complex<float>* values)
{
    // std::complex<float> is laid out as float[2], like fftwf_complex.
    return reinterpret_cast<fftwf_complex*> (values);
}
} // namespace

RealFft::RealFft (int length) : _length (length)
{
    if (length < 2 || length % 2 != 0)
        throw std::invalid_argument ("Transform length must be even and positive");

    _time.reset (allocate_zeroed<float> (static_cast<std::size_t> (length)));
    _spectrum.reset (allocate_zeroed<std::complex<float>> (static_cast<std::size_t> (Bins())));

    // Estimated rather than measured plans: the same model gives the same
    // output bits in every run, and loading stays quick.
    const std::lock_guard<std::mutex> lock (planner_mutex());
    make_planner_thread_safe_once();
    _forward = fftwf_plan_dft_r2c_1d (length, _time.get(), as_fftw (_spectrum.get()), FFTW_ESTIMATE);
    _inverse = fftwf_plan_dft_c2r_1d (length, as_fftw (_spectrum.get()), _time.get(), FFTW_ESTIMATE);
    if (_forward == nullptr || _inverse == nullptr)
    {
        if (_forward != nullptr)
            fftwf_destroy_plan (_forward);
        if (_inverse != nullptr)
            fftwf_destroy_plan (_inverse);
        throw std::runtime_error ("Could not plan a transform of length " + std::to_string (length));
    }
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> lock (planner_mutex());
    fftwf_destroy_plan (_forward);
    fftwf_destroy_plan (_inverse);
}

void RealFft::forward() noexcept
{
    fftwf_execute (_forward);
}

void RealFft::inverse() noexcept
{
    fftwf_execute (_inverse);
}
} // namespace neural
