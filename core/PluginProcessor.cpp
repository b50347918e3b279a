#include "core/PluginProcessor.h"

#include "dsp/FiniteInput.h"
#include "core/state/NumberText.h"
#include "core/Parameters.h"
#include "core/state/StateRestore.h"
#include "core/state/StateSave.h"
#include "neural/dsp.h"
#include "ui/PluginEditor.h"

#include <algorithm>
#include <filesystem>

namespace
{
// A second channel this quiet is treated as absent: a mono source on a
// stereo bus should reverberate as centred, not one-sided.
constexpr float silenceThreshold = 1.0e-7f;

// Looks at the samples a few at a time: a loop that may stop at any sample
// cannot be vectorised, and a silent channel is read to its end.
bool hasSampleAbove (const float* samples, int numSamples, float threshold) noexcept
{
    constexpr int stride = 16;
    int i = 0;
    for (; i + stride <= numSamples; i += stride)
    {
        int above = 0;
        for (int j = i; j < i + stride; ++j)
            above += std::abs (samples[j]) > threshold ? 1 : 0;
        if (above != 0)
            return true;
    }
    for (; i < numSamples; ++i)
        if (std::abs (samples[i]) > threshold)
            return true;
    return false;
}

// The processor feeds the model one mono channel and takes one back; a model
// asking for more would read and write channels that do not exist.
bool isMonoModel (const neural::DSP& model)
{
    return model.NumInputChannels() == 1 && model.NumOutputChannels() == 1;
}

// Every failure means "no tone stage": nothing is shown, logged or retried.
std::unique_ptr<neural::DSP> loadToneModel (const juce::File& modelFile)
{
    if (! modelFile.existsAsFile())
        return {};

    try
    {
        auto model = neural::get_dsp (std::filesystem::path (modelFile.getFullPathName().toStdString()));
        if (model != nullptr && isMonoModel (*model))
            return model;
    }
    catch (...)
    {}
    return {};
}
} // namespace

LumivelleProcessor::LumivelleProcessor (const juce::File& modelFile)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout()), settings (parameters),
      model (loadToneModel (modelFile))
{}

LumivelleProcessor::~LumivelleProcessor() = default;

juce::File LumivelleProcessor::defaultModelFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Lumivelle/BrellTransformerModeling.tonemodel");
}

juce::AudioProcessorValueTreeState::ParameterLayout LumivelleProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : parameterSpecs)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.id, 0 }, spec.name,
            juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew), spec.defaultValue,
            // A host's typed value goes through the guarded reader.
            juce::AudioParameterFloatAttributes().withValueFromStringFunction (
                [] (const juce::String& text) { return static_cast<float> (readTypedNumber (text)); })));

    return layout;
}

void LumivelleProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    pieceLength = juce::jlimit (1, maxPieceLength, samplesPerBlock);
    prepareToneModel (sampleRate, pieceLength);
    plate.prepare (sampleRate);
    outputEQ.prepare (sampleRate);
    dryBuffer.setSize (2, pieceLength);
    mix.prepare (sampleRate);
    spectrumTap.setSampleRate (sampleRate);

    if (std::abs (plate.getSize() - plateSize) >= 0.001f)
        plate.setSize (plateSize);

    settings.read();
    applyPlateParameters();
    announceParametersToLv2Host();
}

// JUCE's LV2 wrapper tells the host a parameter's value (a patch:Set) only
// when that parameter's change listeners fire, and leaves a host's request
// for all values (patch:Get) unanswered: a host showing its own controls
// would read nothing until each parameter moved. Firing them all, when
// audio starts and after a state restore, tells it every value.
void LumivelleProcessor::announceParametersToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void LumivelleProcessor::releaseResources()
{
    // Whatever played before must leave no trace in what plays next.
    if (model != nullptr)
        model->ClearHistory();
    plate.reset();
    outputEQ.reset();
    mix.reset();
}

void LumivelleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= pieceLength)
    {
        processPiece (buffer);
        return;
    }

    // A view of up to 32 channels refers to the host's data without allocating.
    for (int start = 0; start < numSamples; start += pieceLength)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (pieceLength, numSamples - start));
        processPiece (piece);
    }
}

void LumivelleProcessor::processPiece (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    settings.read();
    FiniteInput::zeroNonFiniteSamples (buffer);
    fillEmptySecondChannel (buffer);
    runToneModel (buffer, numChannels, numSamples);
    takeDryCopy (buffer, numChannels, numSamples);

    applyPlateParameters();
    runPlate (buffer, numChannels, numSamples);
    mix.setMix (settings.wetShare());
    equaliseAndMix (buffer, numChannels, numSamples);
    silenceIfNotFinite (buffer, numChannels, numSamples);
}

void LumivelleProcessor::fillEmptySecondChannel (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || numSamples < 1)
        return;

    if (hasSampleAbove (buffer.getReadPointer (1), numSamples, silenceThreshold))
        return;

    buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

void LumivelleProcessor::prepareToneModel (double sampleRate, int samplesPerBlock)
{
    const auto blockLength = static_cast<size_t> (juce::jmax (1, samplesPerBlock));
    modelInput.assign (blockLength, 0.0f);
    modelOutput.assign (blockLength, 0.0f);

    if (model == nullptr)
        return;

    try
    {
        model->Reset (sampleRate, samplesPerBlock);
        model->ClearHistory();
        model->prewarm();
        // One silent block of the announced length sizes the model's input
        // history now, so the audio thread never has to grow it.
        float* input[] = { modelInput.data() };
        float* output[] = { modelOutput.data() };
        model->process (input, output, static_cast<int> (blockLength));
    }
    catch (...)
    {
        // Out of memory for the history: carry on without the tone stage.
        model.reset();
    }
}

void LumivelleProcessor::runToneModel (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (model == nullptr || numChannels < 1 || numSamples < 1 || modelInput.empty())
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const float* left = channels[0];
    const float* right = numChannels >= 2 ? channels[1] : channels[0];
    float* input[] = { modelInput.data() };
    float* output[] = { modelOutput.data() };

    // processBlock hands on no piece longer than the model was prepared for.
    const auto length = juce::jmin (numSamples, static_cast<int> (modelInput.size()));
    for (int i = 0; i < length; ++i)
        modelInput[(size_t) i] = 0.5f * (left[i] + right[i]);

    model->process (input, output, length);
    // Huge but finite weights can overflow; what the model cannot represent
    // is treated like non-finite input.
    FiniteInput::zeroNonFinite (modelOutput.data(), length);

    for (int c = 0; c < numChannels; ++c)
        std::copy (modelOutput.begin(), modelOutput.begin() + length, channels[c]);
}

void LumivelleProcessor::takeDryCopy (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // Pieces never outgrow the prepared length; this grows only for a buffer
    // with more channels than the stereo buses, and keeps the storage.
    dryBuffer.setSize (juce::jmax (numChannels, dryBuffer.getNumChannels()),
                       juce::jmax (numSamples, dryBuffer.getNumSamples()), false, false, true);

    for (int c = 0; c < numChannels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);
}

void LumivelleProcessor::applyPlateParameters() noexcept
{
    if (std::abs (plate.getSize() - plateSize) >= 0.001f)
        plate.setSize (plateSize);

    plate.apply (settings.plate());
}

void LumivelleProcessor::runPlate (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (numChannels < 1 || numSamples < 1)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels >= 2 ? buffer.getWritePointer (1) : left;
    plate.process (left, right, numSamples);

    buffer.applyGain (wetGain);
}

void LumivelleProcessor::updateOutputEQ (int numSamples) noexcept
{
    outputEQ.update (settings.equaliser(), numSamples);
}

void LumivelleProcessor::equaliseAndMix (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // Whether the spectrum display listens is read once per block.
    copyingSpectrum = spectrumTap.isListening();

    // A frequency move glides an octave per OutputEQ::glideSamples samples
    // whatever the block length: while one runs, the block goes through in
    // pieces of that length, each with its own step. Outside a glide an
    // update with a piece's length is the same as one with the block's.
    int start = 0;
    do
    {
        const auto piece = juce::jmin (numSamples - start, OutputEQ::glideSamples);
        updateOutputEQ (piece);
        const auto length = outputEQ.isGliding() ? piece : numSamples - start;
        equaliseAndMixPiece (buffer, numChannels, start, length);
        start += length;
    } while (start < numSamples);
}

void LumivelleProcessor::equaliseAndMixPiece (juce::AudioBuffer<float>& buffer, int numChannels, int start,
                                              int length) noexcept
{
    // Stereo: the equaliser runs frame by frame inside the mix's loop, where
    // its filter chain and the mix's envelope overlap. The result is that of
    // equalising the whole piece first, then mixing: so while the spectrum
    // display listens, the piece is equalised first and its wet signal copied.
    if (numChannels >= 2 && outputEQ.isPrepared() && ! copyingSpectrum)
    {
        OutputEQ::StereoFrames equaliser (outputEQ);
        if (equaliser.canSkipFlatBells (buffer.getReadPointer (0, start), buffer.getReadPointer (1, start), length))
            mix.process (buffer, dryBuffer, numChannels, start, length,
                         [&equaliser] (float& left, float& right) noexcept
                         { equaliser.processSkippingFlatBells (left, right); });
        else
            mix.process (buffer, dryBuffer, numChannels, start, length,
                         [&equaliser] (float& left, float& right) noexcept { equaliser.process (left, right); });
        return;
    }

    outputEQ.process (buffer, start, length);
    if (copyingSpectrum && numChannels >= 1)
        spectrumTap.push (buffer.getReadPointer (0, start),
                          buffer.getReadPointer (juce::jmin (1, numChannels - 1), start), length);
    mix.process (buffer, dryBuffer, numChannels, start, length, [] (float&, float&) noexcept {});
}

void LumivelleProcessor::silenceIfNotFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // Nothing that reaches the chain is non-finite, but should a stage ever
    // produce such a sample it would circulate in the feedback for good.
    // One check per block: the block goes out silent and every stage with
    // memory starts again from rest, so the next block is clean.
    bool allFinite = true;
    for (int c = 0; c < numChannels; ++c)
        allFinite = allFinite && ! FiniteInput::containsNonFinite (buffer.getReadPointer (c), numSamples);
    if (allFinite)
        return;

    buffer.clear();
    plate.reset();
    outputEQ.reset();
    mix.reset();
    silencedBlocks.fetch_add (1, std::memory_order_relaxed);
}

juce::AudioProcessorEditor* LumivelleProcessor::createEditor()
{
    return new LumivelleEditor (*this);
}

void LumivelleProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeRestorableState (parameters.copyState(), destData);
}

void LumivelleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseSavedState (data, sizeInBytes);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (stateType))
    {
        replaceParameterState (parameters, juce::ValueTree::fromXml (*xml));
        announceParametersToLv2Host();
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LumivelleProcessor();
}
