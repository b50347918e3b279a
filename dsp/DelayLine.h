#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A float ring buffer whose size is a power of two, so a position is wrapped
// with a mask instead of a modulo. The owner keeps one running write position
// for all its lines: every line is written exactly once per sample, so the
// position of the sample being written is the same number for each of them.
//
// A read at delay D (D smaller than the requested capacity) returns the sample
// written D positions before `position`, or zero if none was written since the
// last clear, which is what a ring of exactly the requested capacity returns.
class DelayLine
{
public:
    void allocate (int minimumCapacity)
    {
        std::uint32_t size = 1;
        while (size < static_cast<std::uint32_t> (minimumCapacity))
            size <<= 1;

        // Hosts prepare again with unchanged settings often: the buffer is
        // kept then, and comes back cleared either way.
        if (buffer.size() == size)
            clear();
        else
            buffer.assign (size, 0.0f);
        mask = size - 1;
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }
    bool isAllocated() const noexcept { return ! buffer.empty(); }
    int getAllocatedSize() const noexcept { return static_cast<int> (buffer.size()); }

    void write (std::uint32_t position, float value) noexcept { buffer[position & mask] = value; }
    float read (std::uint32_t position) const noexcept { return buffer[position & mask]; }

    // Raw view for inner loops that keep pointer and mask in registers.
    float* data() noexcept { return buffer.data(); }
    std::uint32_t getMask() const noexcept { return mask; }

private:
    std::vector<float> buffer;
    std::uint32_t mask = 0;
};
