#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Per-block processing times of one kind of block, in nanoseconds. The
// storage is allocated and written up front, so recording neither allocates
// nor brings in new pages, which would read as memory growth of the run.
class BlockTimes
{
public:
    BlockTimes (std::string nameToUse, size_t capacity) : name (std::move (nameToUse)), storage (capacity, 0) {}

    void add (std::int64_t nanoseconds)
    {
        if (used < storage.size())
            storage[used++] = nanoseconds;
    }

    size_t count() const noexcept { return used; }

    double mean() const
    {
        const auto times = recorded();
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
        auto sorted = recorded();
        if (sorted.empty())
            return 0.0;
        const auto index = (size_t) (fraction * (double) (sorted.size() - 1));
        std::nth_element (sorted.begin(), sorted.begin() + (std::ptrdiff_t) index, sorted.end());
        return (double) sorted[index];
    }

    const std::string name;

private:
    std::vector<std::int64_t> recorded() const { return { storage.begin(), storage.begin() + (std::ptrdiff_t) used }; }

    std::vector<std::int64_t> storage;
    size_t used = 0;
};
