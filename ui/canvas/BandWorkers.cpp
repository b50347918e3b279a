#include "ui/canvas/BandWorkers.h"

#include <algorithm>

namespace backdrop
{
BandWorkers::BandWorkers (int numHelperThreads)
{
    helpers.reserve ((size_t) std::max (0, numHelperThreads));
    for (int i = 0; i < numHelperThreads; ++i)
        helpers.emplace_back ([this, worker = i + 1] { helperLoop (worker); });
}

BandWorkers::~BandWorkers()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        quitting = true;
    }
    wake.notify_all();
    for (auto& helper : helpers)
        helper.join();
}

int BandWorkers::helpersForThisMachine() noexcept
{
    const auto cores = (int) std::thread::hardware_concurrency();
    return std::clamp (cores - 1, 0, 3);
}

void BandWorkers::run (Job& job, int numBands)
{
    // A single band is not worth waking anyone for.
    if (helpers.empty() || numBands < 2)
    {
        for (int band = 0; band < numBands; ++band)
            job.composeBand (band, 0);
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (mutex);
        currentJob = &job;
        bandsInJob = numBands;
        nextBand.store (0, std::memory_order_relaxed);
        jobOpen = true;
        ++jobNumber;
    }
    wake.notify_all();

    takeBands (0);

    // Every band has been taken; wait for those still being composed. A
    // helper that wakes only now finds the job closed and sleeps on.
    std::unique_lock<std::mutex> lock (mutex);
    finished.wait (lock, [this] { return helpersInJob == 0; });
    jobOpen = false;
    currentJob = nullptr;
}

void BandWorkers::helperLoop (int worker)
{
    unsigned int lastJob = 0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait (lock, [this, lastJob] { return quitting || (jobOpen && jobNumber != lastJob); });
            if (quitting)
                return;
            lastJob = jobNumber;
            ++helpersInJob;
        }

        takeBands (worker);

        const std::lock_guard<std::mutex> lock (mutex);
        if (--helpersInJob == 0)
            finished.notify_one();
    }
}

// Bands are handed out one at a time, so a thread that the system holds up
// leaves its share to the others.
void BandWorkers::takeBands (int worker) noexcept
{
    for (auto band = nextBand.fetch_add (1, std::memory_order_relaxed); band < bandsInJob;
         band = nextBand.fetch_add (1, std::memory_order_relaxed))
        currentJob->composeBand (band, worker);
}
} // namespace backdrop
