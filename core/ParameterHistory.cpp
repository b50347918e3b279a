/*
 * Turns the editor's parameter gestures into undo steps held by a juce::UndoManager. A gesture
 * start opens a step, which snapshots every parameter's value on its first open; nested opens only
 * count up. The outermost close compares each parameter with its snapshot and records the ones
 * that were touched, or all of them for a ScopedStep. record either starts a new transaction or
 * lets a quick key press merge into the previous Step. Undo and redo go through apply, which sets
 * applying so that the gestures it makes are not recorded again.
 */
#include "core/ParameterHistory.h"

// One step: the parameters it changed, each from and to a normalised value.
// Undo and redo set them; the first perform does nothing, as the user has
// already made the change.
class ParameterHistory::Step final : public juce::UndoableAction
{
public:
    Step (ParameterHistory& historyToUse, std::vector<Change> changesToKeep)
        : history (historyToUse), changes (std::move (changesToKeep))
    {}

    bool perform() override
    {
        // UndoManager::perform calls this as soon as the step is recorded, and the values are
        // already in place then; later calls come from redo and set the values forward.
        if (std::exchange (firstPerform, false))
            return true;
        history.apply (changes, true);
        return true;
    }

    bool undo() override
    {
        history.apply (changes, false);
        return true;
    }

    // Every step counts the same, so the history holds a number of steps.
    int getSizeInUnits() override { return 1; }

    // The next key press of a run: one step from where the run began.
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        auto* later = dynamic_cast<Step*> (next);
        // Both steps must list the same parameters in the same order, otherwise the manager keeps
        // them as separate actions.
        if (later == nullptr || later->changes.size() != changes.size())
            return nullptr;

        auto joined = changes;
        for (size_t i = 0; i < joined.size(); ++i)
        {
            if (later->changes[i].index != joined[i].index)
                return nullptr;
            // The earliest before is kept and the latest after is taken: presses 0.50→0.52 and
            // then 0.52→0.54 become one step 0.50→0.54.
            joined[i].after = later->changes[i].after;
        }
        return new Step (history, std::move (joined));
    }

private:
    ParameterHistory& history;
    std::vector<Change> changes;
    bool firstPerform = true;
};

// Every Step counts as one unit, so the manager holds at most stepsKept steps and always keeps at
// least one transaction.
ParameterHistory::ParameterHistory (juce::AudioProcessor& processor)
    : parameters (processor.getParameters()), manager (stepsKept, 1)
{
    // Both vectors are indexed by parameter index and are sized once, so open and close never
    // allocate.
    valuesBefore.resize (static_cast<size_t> (parameters.size()));
    touched.resize (static_cast<size_t> (parameters.size()));
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

ParameterHistory::~ParameterHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void ParameterHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Gestures come from the editor on the message thread; the history's own
    // undo and redo make gestures too, for the host, and are not recorded.
    if (applying || ! juce::MessageManager::existsAndIsCurrentThread()
        || ! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    if (gestureIsStarting)
    {
        // Gestures on several parameters at once, or overlapping ones, share the step that the
        // first of them opened.
        open (false);
        touched[static_cast<size_t> (parameterIndex)] = true;
    }
    else if (openCount > 0)
    {
        close();
    }
}

void ParameterHistory::open (bool everyParameter)
{
    // Only the outermost open takes the snapshot and resets the flags; a nested open only widens
    // them.
    if (openCount++ == 0)
    {
        for (size_t i = 0; i < valuesBefore.size(); ++i)
            valuesBefore[i] = parameters[static_cast<int> (i)]->getValue();
        std::fill (touched.begin(), touched.end(), false);
        stepCoversAll = false;
        stepIsKeyStroke = ScopedKeyStroke::isActive();
    }
    // A ScopedStep makes the step cover every parameter and stops it from ever joining a key run.
    stepCoversAll = stepCoversAll || everyParameter;
    stepIsKeyStroke = stepIsKeyStroke && ! everyParameter;
}

void ParameterHistory::close()
{
    // A close with nothing open is ignored, and only the close that matches the first open
    // records.
    if (openCount == 0 || --openCount > 0)
        return;

    std::vector<Change> changes;
    for (size_t i = 0; i < valuesBefore.size(); ++i)
    {
        const auto now = parameters[static_cast<int> (i)]->getValue();
        // The comparison is exact, so a drag that ends where it began records nothing.
        if ((stepCoversAll || touched[i]) && now != valuesBefore[i])
            changes.push_back ({ static_cast<int> (i), valuesBefore[i], now });
    }

    if (! changes.empty())
        record (std::move (changes));
}

void ParameterHistory::closeOpenStep()
{
    if (openCount > 0)
    {
        // Collapses any nesting, so the single close below is the outermost one.
        openCount = 1;
        close();
    }
}

bool ParameterHistory::joinsKeyRun (const std::vector<Change>& changes) const
{
    // Example: a key step recorded at 5000 ms and another at 5800 ms are 800 ms apart, within
    // keyRunGapMs, so they join if they touch the same parameters.
    if (! stepIsKeyStroke || ! keyRunOpen || clock() - lastKeyStrokeMs > keyRunGapMs
        || changes.size() != keyRunParameters.size())
        return false;

    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i].index != keyRunParameters[i])
            return false;
    return true;
}

void ParameterHistory::record (std::vector<Change> changes)
{
    // If no new transaction is begun, the Step goes into the current transaction, where the
    // manager may merge it with the last Step through createCoalescedAction.
    if (! joinsKeyRun (changes))
        manager.beginNewTransaction();

    // A step that is not a key stroke closes the run, so the next press starts a fresh step.
    keyRunOpen = stepIsKeyStroke;
    lastKeyStrokeMs = clock();
    keyRunParameters.clear();
    for (const auto& change : changes)
        keyRunParameters.push_back (change.index);

    manager.perform (new Step (*this, std::move (changes)));
}

void ParameterHistory::apply (const std::vector<Change>& changes, bool forward)
{
    // applying is restored on exit, even early, so that gestures made later are recorded again.
    const juce::ScopedValueSetter<bool> applyingNow (applying, true);
    for (const auto& change : changes)
    {
        auto* parameter = parameters[change.index];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (forward ? change.after : change.before);
        parameter->endChangeGesture();
    }
}

bool ParameterHistory::undo()
{
    if (isStepOpen())
        return false;
    // A press after undo or redo must not join a step that has just been undone or redone.
    keyRunOpen = false;
    return manager.undo();
}

bool ParameterHistory::redo()
{
    if (isStepOpen())
        return false;
    keyRunOpen = false;
    return manager.redo();
}

bool ParameterHistory::canUndo() const
{
    return ! isStepOpen() && manager.canUndo();
}

bool ParameterHistory::canRedo() const
{
    return ! isStepOpen() && manager.canRedo();
}

int ParameterHistory::getNumStepsKept() const
{
    // With one unit per step, this count is the number of steps kept.
    return manager.getNumberOfUnitsTakenUpByStoredCommands();
}

void ParameterHistory::clear()
{
    manager.clearUndoHistory();
    // A press after clearing cannot join a step that is no longer held.
    keyRunOpen = false;
}
