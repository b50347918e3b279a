/*
 * Checks that backdrop::BandWorkers runs a Job over numbered bands on the calling thread and its
 * helper threads. Each test builds a Job subclass whose composeBand records which band ran on
 * which worker index. It calls run once per job and reads the records after run returns, so the
 * checks depend on run not returning before every band is done. The last test drives
 * FrameCompositor with zero, one and three helpers and compares each frame byte for byte with the
 * one built by the caller alone.
 */
#include "ui/canvas/BandWorkers.h"
#include "ui/canvas/FrameCompositor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace
{
// Counts how often each band is composed and keeps the highest worker index seen; a fresh job per
// run means every count starts at zero.
struct CountingJob final : backdrop::BandWorkers::Job
{
    // One atomic counter per band, value-initialised to zero, because different threads bump
    // different bands at the same time.
    explicit CountingJob (int numBands) : timesComposed ((size_t) numBands) {}

    void composeBand (int band, int worker) noexcept override
    {
        ++timesComposed[(size_t) band];
        if (worker > highestWorker.load())
            highestWorker = worker;
    }

    std::vector<std::atomic<int>> timesComposed;
    std::atomic<int> highestWorker { -1 };
};
} // namespace

TEST (BandWorkers, EveryBandIsComposedOnceOnEveryRun)
{
    // Zero helpers covers the caller working alone; zero bands checks that an empty run returns,
    // and 97, being prime, leaves a remainder for any worker count from 2 to 96.
    for (int helpers : { 0, 1, 3 })
    {
        // One pool serves all 80 runs below (4 band counts times 20), so reuse after each run is
        // checked too.
        backdrop::BandWorkers workers (helpers);
        for (int numBands : { 0, 1, 2, 97 })
        {
            for (int run = 0; run < 20; ++run)
            {
                CountingJob job (numBands);
                workers.run (job, numBands);
                for (int band = 0; band < numBands; ++band)
                    ASSERT_EQ (job.timesComposed[(size_t) band].load(), 1)
                        << helpers << " helpers, band " << band << " of " << numBands << ", run " << run;
                // Worker indices passed to composeBand must stay below numWorkers().
                ASSERT_LT (job.highestWorker.load(), workers.numWorkers());
            }
        }
    }
}

// The first band waits for another thread to take the second: it can only
// go on if a helper really works beside the caller.
TEST (BandWorkers, HelpersComposeBesideTheCaller)
{
    // If one thread took both bands, band 0 would find band 1 already taken or wait out the limit,
    // and the two recorded workers would match, failing the final check.
    struct WaitingJob final : backdrop::BandWorkers::Job
    {
        void composeBand (int band, int worker) noexcept override
        {
            if (band == 1)
            {
                secondBandWorker = worker;
                secondBandTaken = true;
                return;
            }
            // The deadline turns a pool that never hands band 1 to another thread into a failing
            // test rather than a hang.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            while (! secondBandTaken && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            firstBandWorker = worker;
        }

        std::atomic<bool> secondBandTaken { false };
        std::atomic<int> firstBandWorker { -1 }, secondBandWorker { -1 };
    };

    backdrop::BandWorkers workers (1);
    WaitingJob job;
    workers.run (job, 2);
    ASSERT_TRUE (job.secondBandTaken.load());
    EXPECT_NE (job.firstBandWorker.load(), job.secondBandWorker.load());
}

namespace
{
// The uint8 casts wrap, so the channels cycle across the image instead of saturating, and each
// index gives a different pattern.
juce::Image stripedPainting (int index, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x * 7 + index * 40), (juce::uint8) (y * 3 + x),
                                            (juce::uint8) (200 - index * 50)));
    return image;
}

// setPaintings is called before compose, with the same paintings and light, and the frame starts
// cleared.
juce::Image composedFrame (int numHelpers, const std::vector<juce::Image>& paintings,
                           const backdrop::CanvasLight& light)
{
    backdrop::FrameCompositor compositor (numHelpers);
    compositor.setPaintings (paintings, light);
    juce::Image frame (juce::Image::RGB, light.frameWidth, light.frameHeight, true);
    compositor.compose (frame, paintings, light, true);
    return frame;
}

// Compares row by row through BitmapData, 3 bytes per RGB pixel, so padding after each row is
// ignored; both images are expected to be the same size.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < first.height; ++y)
        if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), (size_t) (first.width * 3)) != 0)
            return false;
    return true;
}
} // namespace

// However the bands fall to threads, the frame is the same, down to the rays
// and the light source that cross many bands.
TEST (BandWorkers, FrameIsTheSameOnAnyNumberOfThreads)
{
    backdrop::CanvasLight light;
    light.frameWidth = 333;
    light.frameHeight = 517;
    light.numPaintings = 4;
    light.level = 0.62f;
    light.glow = 0.9f;
    light.rayPhase = 1.0f;

    std::vector<juce::Image> paintings;
    for (int i = 0; i < light.numPaintings; ++i)
        paintings.push_back (
            stripedPainting (i, light.frameWidth, light.frameHeight).convertedToFormat (juce::Image::ARGB));

    // The frame built without helpers is the reference for the threaded ones.
    const auto alone = composedFrame (0, paintings, light);
    for (int helpers : { 1, 3 })
        EXPECT_TRUE (samePixels (composedFrame (helpers, paintings, light), alone)) << helpers << " helpers";
}
