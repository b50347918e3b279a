#include "core/PluginProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"
#include "tests/support/LongestModel.h"

#include <gtest/gtest.h>

#include <vector>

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

struct Counts
{
    std::size_t allocations = 0, locks = 0;
};

// Runs `blocks` automated blocks of host-like lengths (1 to the announced
// length) through a prepared processor, counting what the audio thread
// allocates and locks. With the spectrum shown, the audio thread also copies
// the wet signal into the display's FIFO, which a reader empties between
// blocks.
Counts countWhileProcessing (LumivelleProcessor& processor, int announcedBlock, int blocks, bool spectrumShown = false)
{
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

    Counts counts;
    for (int block = 0; block < blocks; ++block)
    {
        automateAll (processor, block);
        const auto length = 1 + (block * 37) % announcedBlock;
        fill (length);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);

        ScopedAllocationCount allocationCount;
        ScopedLockCount lockCount;
        processor.processBlock (view, midi);
        counts.allocations += allocationCount.get();
        counts.locks += lockCount.get();

        if (spectrumShown && block % 7 == 0)
            tap.pull (pulled.data(), SpectrumTap::capacity);
    }
    if (spectrumShown)
        tap.removeListener();
    return counts;
}

juce::File longestModelInHome()
{
    return writeLongestModel (
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("longest.tonemodel"), 0.01f);
}

void expectNoAllocationOrLock (bool spectrumShown)
{
    LumivelleProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto counts = countWhileProcessing (processor, 256, 10000, spectrumShown);
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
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

// The longest model runs as a partitioned convolution whose transforms and
// partitions are all made at load; a later prepare at another rate and a
// larger block must not leave anything to make on the audio thread.
TEST (RealTimeSafety, LongestToneModelNeitherAllocatesNorLocks)
{
    LumivelleProcessor processor (longestModelInHome());
    ASSERT_TRUE (processor.hasToneModel());

    for (const auto& [sampleRate, announcedBlock] : { std::pair { 48000.0, 256 }, std::pair { 96000.0, 2048 } })
    {
        processor.prepareToPlay (sampleRate, announcedBlock);
        const auto counts = countWhileProcessing (processor, announcedBlock, 600);
        EXPECT_EQ (counts.allocations, 0u) << sampleRate << " Hz, blocks up to " << announcedBlock;
        EXPECT_EQ (counts.locks, 0u) << sampleRate << " Hz, blocks up to " << announcedBlock;
    }
}

// A host may announce any maximum block: what prepare sets aside follows the
// longest piece the processor works in, and a block far longer than
// announced runs through in pieces without allocating.
TEST (RealTimeSafety, AHugeAnnouncedBlockCostsNoMoreThanTheLongestPiece)
{
    const auto model = longestModelInHome();
    const auto bytesToPrepare = [&model] (int announcedBlock)
    {
        LumivelleProcessor processor (model);
        ScopedAllocationCount count;
        processor.prepareToPlay (48000.0, announcedBlock);
        return count.bytes();
    };
    EXPECT_LE (bytesToPrepare (1 << 24), bytesToPrepare (LumivelleProcessor::maxPieceLength));

    LumivelleProcessor processor (model);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 1 << 16);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    ScopedAllocationCount count;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (count.get(), 0u);
}

TEST (RealTimeSafety, CountersSeeAllocationsAndLocks)
{
    // Guards against a counter that silently counts nothing.
    ScopedAllocationCount allocationCount;
    ScopedLockCount lockCount;
    auto* p = new int (3);
    asm volatile("" : : "r"(p) : "memory"); // keep the pair from being elided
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
