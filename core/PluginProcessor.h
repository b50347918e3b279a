#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/DuckedMix.h"
#include "core/ParameterHistory.h"
#include "core/ParameterSnapshot.h"
#include "dsp/DattorroPlate.h"
#include "dsp/OutputEQ.h"
#include "dsp/SpectrumTap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace neural
{
class DSP;
}

class LumivelleProcessor final : public juce::AudioProcessor
{
public:
    // Working size of the plate: its delay lengths at this factor give the
    // plug-in's room.
    static constexpr float plateSize = 1.3873616f;
    static constexpr float wetGain = 0.35f;
    static constexpr float tailSeconds = 12.0f;
    // Longer blocks go through in pieces of at most this length, and every
    // per-block buffer is sized for one piece: a host announcing a huge
    // maximum block costs no more than one announcing this.
    static constexpr int maxPieceLength = 8192;

    // The tone model is read once, from modelFile; a missing or bad file
    // leaves the plug-in without its tone stage, silently.
    explicit LumivelleProcessor (const juce::File& modelFile = defaultModelFile());
    ~LumivelleProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::File defaultModelFile();

    bool hasToneModel() const noexcept { return model != nullptr; }

    // Blocks the output guard has silenced since the processor was made,
    // because a stage went non-finite; readable from any thread.
    std::uint32_t getSilencedBlockCount() const noexcept { return silencedBlocks.load (std::memory_order_relaxed); }

    const juce::String getName() const override { return "Lumivelle"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    OutputEQ& getOutputEQ() noexcept { return outputEQ; }
    // The wet output, for the equaliser's spectrum display.
    SpectrumTap& getSpectrumTap() noexcept { return spectrumTap; }

    juce::AudioProcessorValueTreeState parameters;

    // The editor's undo and redo, kept while the instance lives.
    ParameterHistory& getHistory() noexcept { return history; }

private:
    void announceParametersToLv2Host();
    void processPiece (juce::AudioBuffer<float>&);
    void fillEmptySecondChannel (juce::AudioBuffer<float>&) const noexcept;
    void prepareToneModel (double sampleRate, int samplesPerBlock);
    void runToneModel (juce::AudioBuffer<float>&, int numChannels, int numSamples) noexcept;
    void takeDryCopy (const juce::AudioBuffer<float>&, int numChannels, int numSamples);
    void applyPlateParameters() noexcept;
    void runPlate (juce::AudioBuffer<float>&, int numChannels, int numSamples) noexcept;
    void updateOutputEQ (int numSamples) noexcept;
    void equaliseAndMix (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void equaliseAndMixPiece (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length) noexcept;
    void silenceIfNotFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;

    ParameterHistory history { *this };
    ParameterSnapshot settings;
    OutputEQ outputEQ;
    std::unique_ptr<neural::DSP> model;
    std::vector<float> modelInput, modelOutput;
    DattorroPlate plate;
    juce::AudioBuffer<float> dryBuffer;
    DuckedMix mix;
    SpectrumTap spectrumTap;
    bool copyingSpectrum = false; // this block's wet signal goes to spectrumTap
    int pieceLength = 512; // the longest piece processBlock hands on; set by prepareToPlay
    std::atomic<std::uint32_t> silencedBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumivelleProcessor)
};
