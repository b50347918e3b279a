#include "core/PluginProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"

#include <gtest/gtest.h>

namespace
{
// Moves every parameter to a new position each block, as dense host
// automation would, so every redesign path on the audio thread runs.
void automateAll (LumivelleProcessor& processor, int block)
{
    const auto& all = processor.getParameters();
    for (int index = 0; index < all.size(); ++index)
    {
        const auto phase = static_cast<float> ((block * 7 + index * 13) % 101) / 100.0f;
        all[index]->setValueNotifyingHost (phase);
    }
}

// With the spectrum shown, the audio thread also copies the wet signal into
// the display's FIFO, which a reader empties between blocks.
void expectNoAllocationOrLock (bool spectrumShown)
{
    constexpr int announcedBlock = 256;
    LumivelleProcessor processor;
    processor.prepareToPlay (48000.0, announcedBlock);
    auto& tap = processor.getSpectrumTap();
    if (spectrumShown)
        tap.addListener();
    std::vector<float> pulled (SpectrumTap::capacity);

    juce::AudioBuffer<float> buffer (2, announcedBlock);
    juce::MidiBuffer midi;
    juce::Random random (42);

    auto fill = [&] (int length)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
    };

    // The first block after prepare may size lazily grown state.
    fill (announcedBlock);
    processor.processBlock (buffer, midi);

    std::size_t allocations = 0, locks = 0;
    for (int block = 0; block < 10000; ++block)
    {
        automateAll (processor, block);
        const auto length = 1 + (block * 37) % announcedBlock; // host-like sizes, 1..announced
        fill (length);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);

        ScopedAllocationCount allocationCount;
        ScopedLockCount lockCount;
        processor.processBlock (view, midi);
        allocations += allocationCount.get();
        locks += lockCount.get();

        if (block % 7 == 0)
            tap.pull (pulled.data(), SpectrumTap::capacity);
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}
} // namespace

TEST (RealTimeSafety, ProcessBlockNeitherAllocatesNorLocksOncePrepared)
{
    expectNoAllocationOrLock (false);
}

TEST (RealTimeSafety, ProcessBlockNeitherAllocatesNorLocksWithTheSpectrumShown)
{
    expectNoAllocationOrLock (true);
}

TEST (RealTimeSafety, CountersSeeAllocationsAndLocks)
{
    // Guards against a counter that silently counts nothing.
    ScopedAllocationCount allocationCount;
    ScopedLockCount lockCount;
    auto* p = new int (3);
    asm volatile ("" : : "r"(p) : "memory"); // keep the pair from being elided
    delete p;
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    juce::CriticalSection section;
    section.enter();
    section.exit();
    EXPECT_GE (allocationCount.get(), 1u);
    EXPECT_GE (lockCount.get(), 2u);
}
