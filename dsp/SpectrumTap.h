#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <vector>

// Hands the wet output to the equaliser's spectrum display. While a display
// listens, the audio thread copies a mono mix of each block into a lock-free
// single-producer, single-consumer FIFO; otherwise a block costs it one
// relaxed flag read. The analysis runs on the reader's thread.
class SpectrumTap
{
public:
    static constexpr int capacity = 1 << 15;

    SpectrumTap() : fifo (capacity), storage (static_cast<size_t> (capacity), 0.0f) {}

    // Message thread: a display starts or stops listening.
    void addListener() noexcept { listeners.fetch_add (1, std::memory_order_relaxed); }
    void removeListener() noexcept { listeners.fetch_sub (1, std::memory_order_relaxed); }
    bool isListening() const noexcept { return listeners.load (std::memory_order_relaxed) > 0; }

    void setSampleRate (double rate) noexcept { sampleRate.store (rate, std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    // Audio thread. Copies what fits: a reader that fell behind misses the
    // rest rather than making the audio thread wait.
    void push (const float* left, const float* right, int numSamples) noexcept
    {
        const auto scope = fifo.write (std::min (numSamples, fifo.getFreeSpace()));
        copyMono (left, right, 0, scope.startIndex1, scope.blockSize1);
        copyMono (left, right, scope.blockSize1, scope.startIndex2, scope.blockSize2);
    }

    // Reader's thread. Takes up to maxSamples of the oldest waiting samples;
    // returns how many it took.
    int pull (float* destination, int maxSamples) noexcept
    {
        const auto scope = fifo.read (std::min (maxSamples, fifo.getNumReady()));
        std::copy_n (storage.data() + scope.startIndex1, scope.blockSize1, destination);
        std::copy_n (storage.data() + scope.startIndex2, scope.blockSize2, destination + scope.blockSize1);
        return scope.blockSize1 + scope.blockSize2;
    }

    int getNumWaiting() const noexcept { return fifo.getNumReady(); }

    // Reader's thread: drops what waits, e.g. samples left from an earlier
    // listener.
    void discardWaiting() noexcept
    {
        const auto scope = fifo.read (fifo.getNumReady());
        juce::ignoreUnused (scope);
    }

private:
    void copyMono (const float* left, const float* right, int from, int to, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            storage[static_cast<size_t> (to + i)] = 0.5f * (left[from + i] + right[from + i]);
    }

    juce::AbstractFifo fifo;
    std::vector<float> storage;
    std::atomic<int> listeners { 0 };
    std::atomic<double> sampleRate { 48000.0 };
};
