/*
 * Exercises the processor's ParameterHistory through the fixture's two ways of changing a
 * parameter: setAsUser wraps the change in a begin/end gesture, and setAsHost sets it bare. The
 * tests show that only completed gestures become undo steps and that undo restores just the
 * parameter a step touched. They also show that an open gesture blocks undo and redo, that a new
 * step clears redo, that only ParameterHistory::stepsKept steps survive, and that undo and redo
 * reach the host as gestures.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The history as the processor keeps it, fed with gestures as the editor's
// attachments make them, and with changes as a host makes them.
struct ParameterHistoryTest : testing::Test
{
    LumivelleProcessor processor;
    // Bound after processor is constructed, since members initialise in declaration order.
    ParameterHistory& history = processor.getHistory();

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    // Reads the raw value in the parameter's own units, not the normalised one.
    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    void setAsUser (const char* id, float value)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        // convertTo0to1 turns the real value into the normalised value the host API takes.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }

    void setAsHost (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};
} // namespace

TEST_F (ParameterHistoryTest, HostAutomationAndStateRestoreNeverEnterIt)
{
    setAsHost (ParameterIDs::fly, 7.0f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    setAsHost (ParameterIDs::dryWet, 10.0f);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FALSE (history.canUndo());

    // The user's change is undone; the host's, made since, stays.
    setAsUser (ParameterIDs::reverbWidth, 20.0f);
    setAsHost (ParameterIDs::dryWet, 30.0f);
    ASSERT_TRUE (history.undo());
    // The width returns to its default, its value before the user's gesture, because the host
    // changes and the state restore added no steps of their own.
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::reverbWidth),
                     parameter (ParameterIDs::reverbWidth)
                         .convertFrom0to1 (parameter (ParameterIDs::reverbWidth).getDefaultValue()));
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::dryWet), 30.0f);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 7.0f);
    EXPECT_FALSE (history.canUndo());
}

TEST_F (ParameterHistoryTest, UndoIsRefusedWhileAGestureIsOpen)
{
    setAsUser (ParameterIDs::fly, 5.0f);
    auto& fly = parameter (ParameterIDs::fly);
    fly.beginChangeGesture();
    // The gesture is still open at 9, so the history must not undo or redo beneath it.
    fly.setValueNotifyingHost (fly.convertTo0to1 (9.0f));

    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.redo());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 9.0f);

    fly.endChangeGesture();
    // Once closed, the 5-to-9 gesture is a single step and undoes back to 5.
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 5.0f);
}

TEST_F (ParameterHistoryTest, ANewChangeDropsTheRedoBranch)
{
    setAsUser (ParameterIDs::fly, 5.0f);
    setAsUser (ParameterIDs::fly, 6.0f);
    ASSERT_TRUE (history.undo());
    // Recording this step drops the undone fly 6 from the redo side.
    setAsUser (ParameterIDs::dryWet, 40.0f);

    EXPECT_FALSE (history.canRedo());
    EXPECT_FALSE (history.redo());
    // One undo reverts only dryWet; fly keeps the 5 left by the earlier undo.
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 5.0f);
    EXPECT_FLOAT_EQ (
        valueOf (ParameterIDs::dryWet),
        parameter (ParameterIDs::dryWet).convertFrom0to1 (parameter (ParameterIDs::dryWet).getDefaultValue()));
}

TEST_F (ParameterHistoryTest, TenThousandGesturesKeepOnlyTheLastStepsKept)
{
    // Values that cycle, each gesture a change from the one before.
    const auto valueAfter = [] (int gesture)
    {
        // Values run from 1 to 90 and wrap, so neighbouring gestures always differ: gesture 89
        // sets 90, then gesture 90 sets 1.
        return static_cast<float> (gesture % 90 + 1);
    };
    for (int i = 0; i < 10000; ++i)
        setAsUser (ParameterIDs::dryWet, valueAfter (i));
    EXPECT_EQ (history.getNumStepsKept(), ParameterHistory::stepsKept);

    for (int undone = 1; undone <= ParameterHistory::stepsKept; ++undone)
    {
        ASSERT_TRUE (history.undo());
        // After k undos the value is the one set by gesture 9999 - k; for k = 1 that is 9998 % 90
        // + 1 = 9.
        ASSERT_FLOAT_EQ (valueOf (ParameterIDs::dryWet), valueAfter (9999 - undone)) << undone << " undone";
    }
    EXPECT_FALSE (history.undo());
}

TEST_F (ParameterHistoryTest, UndoAndRedoAreGesturesTheHostSees)
{
    struct GestureCount final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { count += starting ? 1 : 0; }
        int count = 0;
    } host;

    setAsUser (ParameterIDs::fly, 5.0f);
    // Listening starts after the user's gesture, so only the gestures opened by undo and redo are
    // counted.
    parameter (ParameterIDs::fly).addListener (&host);
    history.undo();
    history.redo();
    parameter (ParameterIDs::fly).removeListener (&host);

    EXPECT_EQ (host.count, 2);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 5.0f);
    EXPECT_FALSE (history.canRedo()) << "undo and redo were recorded as new steps";
}
