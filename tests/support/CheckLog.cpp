/*
 * Records every check and prints the first fifty failures with their context, then a single notice
 * that later ones are silent.
 */
#include "CheckLog.h"

#include <iostream>

bool CheckLog::expect (bool ok, const juce::String& what)
{
    ++numChecks;

    if (ok)
        return true;

    if (++numFailures <= maxPrintedFailures)
        std::cout << "FAIL [" << context << "] " << what << std::endl;
    else if (numFailures == maxPrintedFailures + 1)
        std::cout << "(further failures not printed)" << std::endl;

    return false;
}
