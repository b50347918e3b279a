#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace backdrop
{
// A few threads, made once, that share out the bands of a frame with the
// thread asking for it, so a large frame is composed on every core. Bands are
// independent and each lands in the same pixels whichever thread takes it,
// so the frame comes out the same on any number of threads. Running a job
// neither allocates nor makes threads.
class BandWorkers
{
public:
    // Work that is split into bands; worker numbers the scratch space a band
    // may use (0 is the thread that called run).
    struct Job
    {
        virtual ~Job() = default;
        virtual void composeBand (int band, int worker) noexcept = 0;
    };

    explicit BandWorkers (int numHelperThreads);
    ~BandWorkers();

    // One helper per further core, up to three: more would only wait for the
    // memory the frame is read from.
    static int helpersForThisMachine() noexcept;

    int numWorkers() const noexcept { return (int) helpers.size() + 1; }

    // Runs job for every band from 0 to numBands - 1, on this thread and the
    // helpers, and returns once all are done.
    void run (Job& job, int numBands);

private:
    void helperLoop (int worker);
    void takeBands (int worker) noexcept;

    std::mutex mutex;
    std::condition_variable wake, finished;
    Job* currentJob = nullptr;
    int bandsInJob = 0;
    std::atomic<int> nextBand { 0 };
    int helpersInJob = 0;
    unsigned int jobNumber = 0;
    bool jobOpen = false;
    bool quitting = false;
    std::vector<std::thread> helpers;

    BandWorkers (const BandWorkers&) = delete;
    BandWorkers& operator= (const BandWorkers&) = delete;
};
} // namespace backdrop
