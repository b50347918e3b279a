#pragma once

#include <juce_core/juce_core.h>

// Collects the outcome of every check; prints failures as they happen,
// tagged with the current context (which load, which round).
class CheckLog
{
public:
    void setContext (const juce::String& newContext) { context = newContext; }

    // Returns ok, so callers can stop a check whose precondition failed.
    bool expect (bool ok, const juce::String& what);

    int checks() const noexcept { return numChecks; }
    int failures() const noexcept { return numFailures; }

private:
    static constexpr int maxPrintedFailures = 50;

    juce::String context;
    int numChecks = 0;
    int numFailures = 0;
};
