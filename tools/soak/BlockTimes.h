#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Per-block processing times of one kind of block, in nanoseconds. Room is
// reserved up front so recording never allocates during the measured run.
class BlockTimes
{
public:
    explicit BlockTimes (std::string nameToUse, size_t capacity) : name (std::move (nameToUse)) { times.reserve (capacity); }

    void add (std::int64_t nanoseconds)
    {
        if (times.size() < times.capacity())
            times.push_back (nanoseconds);
    }

    size_t count() const noexcept { return times.size(); }

    double mean() const
    {
        if (times.empty())
            return 0.0;
        double sum = 0.0;
        for (auto t : times)
            sum += (double) t;
        return sum / (double) times.size();
    }

    // Sorts a copy: only called once, for the report.
    double percentile (double fraction) const
    {
        if (times.empty())
            return 0.0;
        auto sorted = times;
        const auto index = (size_t) (fraction * (double) (sorted.size() - 1));
        std::nth_element (sorted.begin(), sorted.begin() + (std::ptrdiff_t) index, sorted.end());
        return (double) sorted[index];
    }

    const std::string name;

private:
    std::vector<std::int64_t> times;
};
