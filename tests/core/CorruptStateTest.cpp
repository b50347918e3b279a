#include "core/Parameters.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::MemoryBlock frame (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

float valueOf (LumivelleProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

void setParameter (LumivelleProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

// Numbers the text reader accepts but no parameter can hold. Infinities are
// clamped like any out-of-range value; a value that is not a number counts
// as absent, so the parameter goes to its default as a missing value does.
TEST (CorruptState, NonNumericValuesNeverReachTheAudio)
{
    struct Case
    {
        const char* text;
        float expectedFly;
    };
    const Case cases[] = { { "nan", 3.0f }, { "NaN", 3.0f }, { "-nan", 3.0f }, { "inf", 12.0f }, { "-inf", 0.3f } };

    for (const auto& c : cases)
    {
        LumivelleProcessor processor (juce::File {});
        setParameter (processor, "fly", 7.0f);
        processor.prepareToPlay (48000.0, 64);

        const auto state = frame (juce::String (R"(<LUMIVELLE_STATE><PARAM id="fly" value=")") + c.text
                                  + R"("/><PARAM id="eq_lm_gain" value=")" + c.text + R"("/></LUMIVELLE_STATE>)");
        processor.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (valueOf (processor, "fly"), c.expectedFly) << c.text;
        EXPECT_TRUE (std::isfinite (valueOf (processor, "eq_lm_gain"))) << c.text;

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            for (int i = 0; i < 64; ++i)
            {
                buffer.setSample (0, i, 0.5f);
                buffer.setSample (1, i, 0.5f);
            }
            processor.processBlock (buffer, midi);
        }
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i))) << c.text;
    }
}
