#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <vector>

// The editor's undo and redo: a history of what the user changed, kept by the
// processor for the instance's life (closing and reopening the editor keeps
// it) and never saved. The parameter tree itself has no undo manager, since
// it would record the host's automation and state restores too; instead this
// records change gestures, which only the editor makes: one step per drag,
// typed value or menu choice, from the values before its first gesture to
// those after its last. Key presses (and wheel turns) on the same parameters
// in quick succession join into one step. Explicit steps (a preset load)
// take in every parameter that changed. Message thread only.
class ParameterHistory final : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int stepsKept = 200;
    // Key presses further apart than this start a new step.
    static constexpr std::uint32_t keyRunGapMs = 1000;

    explicit ParameterHistory (juce::AudioProcessor&);
    ~ParameterHistory() override;

    // Marks the gestures made while it lives as key presses (or wheel
    // turns): a run of them on the same parameters is one step.
    class ScopedKeyStroke
    {
    public:
        ScopedKeyStroke() noexcept { ++depth; }
        ~ScopedKeyStroke() { --depth; }
        static bool isActive() noexcept { return depth > 0; }

    private:
        inline static int depth = 0;
        JUCE_DECLARE_NON_COPYABLE (ScopedKeyStroke)
    };

    // One step for whatever changes the parameters while it lives, gestures
    // or not (a preset load sets every parameter without any).
    class ScopedStep
    {
    public:
        explicit ScopedStep (ParameterHistory* history) : owner (history)
        {
            if (owner != nullptr)
                owner->open (true);
        }
        ~ScopedStep()
        {
            if (owner != nullptr)
                owner->close();
        }

    private:
        ParameterHistory* owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedStep)
    };

    // False, and nothing changes, when there is nothing to undo or redo or a
    // step is still open (a drag in progress). Each parameter set back is a
    // complete gesture, so a host records it as the user's change.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    bool isStepOpen() const noexcept { return openCount > 0; }

    // Records whatever a step still open has changed: for an editor closed in
    // the middle of a drag, whose gestures never end.
    void closeOpenStep();

    int getNumStepsKept() const;
    void clear();

    // Milliseconds, for telling key runs apart; replaceable in tests.
    std::function<std::uint32_t()> clock = []
    {
        return juce::Time::getMillisecondCounter();
    };

private:
    struct Change
    {
        int index;
        float before, after;
    };
    class Step;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void open (bool everyParameter);
    void close();
    void record (std::vector<Change>);
    bool joinsKeyRun (const std::vector<Change>&) const;
    void apply (const std::vector<Change>&, bool forward);

    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::UndoManager manager;
    std::vector<float> valuesBefore;
    std::vector<bool> touched;
    int openCount = 0;
    bool stepCoversAll = false;
    bool stepIsKeyStroke = false;
    bool applying = false;
    // The run of key presses the last step holds, if it still may grow.
    bool keyRunOpen = false;
    std::uint32_t lastKeyStrokeMs = 0;
    std::vector<int> keyRunParameters;

    JUCE_DECLARE_NON_COPYABLE (ParameterHistory)
};
