#include "core/PluginProcessor.h"

#include "core/FiniteInput.h"
#include "core/NumberText.h"
#include "core/Parameters.h"
#include "core/StateRestore.h"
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

const std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* value = tree.getRawParameterValue (id);
    jassert (value != nullptr);
    return *value;
}

float load (const std::atomic<float>& value) noexcept
{
    return value.load (std::memory_order_relaxed);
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
    {
    }
    return {};
}
} // namespace

LumivelleProcessor::ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& tree)
    : fly (rawValue (tree, ParameterIDs::fly)),
      dryWet (rawValue (tree, ParameterIDs::dryWet)),
      highPass (rawValue (tree, ParameterIDs::reverbHighPass)),
      bandwidth (rawValue (tree, ParameterIDs::reverbBandwidth)),
      preDelay (rawValue (tree, ParameterIDs::reverbPreDelay)),
      lift (rawValue (tree, ParameterIDs::reverbLift)),
      glow (rawValue (tree, ParameterIDs::reverbGlow)),
      width (rawValue (tree, ParameterIDs::reverbWidth)),
      lowPass (rawValue (tree, ParameterIDs::eqLowPassFreq)),
      lowMidFreq (rawValue (tree, ParameterIDs::eqLowMidFreq)),
      lowMidGain (rawValue (tree, ParameterIDs::eqLowMidGain)),
      lowMidQ (rawValue (tree, ParameterIDs::eqLowMidQ))
{
}

LumivelleProcessor::LumivelleProcessor (const juce::File& modelFile)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout()),
      values (parameters),
      model (loadToneModel (modelFile))
{
}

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
            juce::ParameterID { spec.id, 0 },
            spec.name,
            juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
            spec.defaultValue,
            // A host's typed value goes through the guarded reader.
            juce::AudioParameterFloatAttributes().withValueFromStringFunction (
                [] (const juce::String& text) { return static_cast<float> (readTypedNumber (text)); })));

    return layout;
}

void LumivelleProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    prepareToneModel (sampleRate, samplesPerBlock);
    plate.prepare (sampleRate);
    outputEQ.prepare (sampleRate);
    dryBuffer.setSize (2, juce::jmax (1, samplesPerBlock));
    mix.prepare (sampleRate);

    if (std::abs (plate.getSize() - plateSize) >= 0.001f)
        plate.setSize (plateSize);

    applyPlateParameters();
}

void LumivelleProcessor::releaseResources()
{
    if (model != nullptr)
        model->Reset (44100.0, 512);
    plate.reset();
}

void LumivelleProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    FiniteInput::zeroNonFiniteSamples (buffer);
    fillEmptySecondChannel (buffer);
    runToneModel (buffer, numChannels, numSamples);
    takeDryCopy (buffer, numChannels, numSamples);

    const auto wetShare = load (values.dryWet) / 100.0f;
    applyPlateParameters();
    runPlate (buffer, numChannels, numSamples);
    updateOutputEQ (numSamples);
    mix.setMix (wetShare);
    equaliseAndMix (buffer, numChannels, numSamples);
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

    // A host block longer than announced runs through in pieces that fit.
    const auto pieceLength = static_cast<int> (modelInput.size());
    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const auto length = juce::jmin (pieceLength, numSamples - start);
        for (int i = 0; i < length; ++i)
            modelInput[(size_t) i] = 0.5f * (left[start + i] + right[start + i]);

        model->process (input, output, length);

        for (int c = 0; c < numChannels; ++c)
            std::copy (modelOutput.begin(), modelOutput.begin() + length, channels[c] + start);
    }
}

void LumivelleProcessor::takeDryCopy (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    // Grows only for a block larger than announced; the storage is kept.
    dryBuffer.setSize (juce::jmax (numChannels, dryBuffer.getNumChannels()),
                       juce::jmax (numSamples, dryBuffer.getNumSamples()),
                       false, false, true);

    for (int c = 0; c < numChannels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);
}

void LumivelleProcessor::applyPlateParameters() noexcept
{
    if (std::abs (plate.getSize() - plateSize) >= 0.001f)
        plate.setSize (plateSize);

    plate.setDecayTime (load (values.fly));
    plate.setDamping();
    plate.setLift (load (values.lift) / 100.0f);
    plate.setGlow (load (values.glow) / 100.0f);
    plate.setBandwidth (load (values.bandwidth) / 100.0f);
    plate.setPreDelayMs (load (values.preDelay));
    plate.setWidth (load (values.width) / 100.0f);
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
    outputEQ.update (load (values.highPass), load (values.lowMidFreq), load (values.lowMidGain),
                     load (values.lowMidQ), load (values.lowPass), numSamples);
}

void LumivelleProcessor::equaliseAndMix (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    // Stereo: the equaliser runs frame by frame inside the mix's loop, where
    // its filter chain and the mix's envelope overlap. The result is that of
    // equalising the whole block first, then mixing.
    if (numChannels >= 2 && outputEQ.isPrepared())
    {
        OutputEQ::StereoFrames equaliser (outputEQ);
        if (equaliser.canSkipFlatBells (buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples))
            mix.process (buffer, dryBuffer, numChannels, numSamples,
                         [&equaliser] (float& left, float& right) noexcept { equaliser.processSkippingFlatBells (left, right); });
        else
            mix.process (buffer, dryBuffer, numChannels, numSamples,
                         [&equaliser] (float& left, float& right) noexcept { equaliser.process (left, right); });
        return;
    }

    outputEQ.process (buffer);
    mix.process (buffer, dryBuffer, numChannels, numSamples);
}

juce::AudioProcessorEditor* LumivelleProcessor::createEditor()
{
    return new LumivelleEditor (*this);
}

void LumivelleProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void LumivelleProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseSavedState (data, sizeInBytes);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (stateType))
        replaceParameterState (parameters, juce::ValueTree::fromXml (*xml));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LumivelleProcessor();
}
