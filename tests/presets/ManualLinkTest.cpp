#include "presets/ManualLink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// The "?" opens the installed manual when there is one, the web page
// otherwise; an opener is looked for on PATH before anything starts, so a
// machine without one gets a message instead of a shell that finds nothing.
TEST (ManualLink, OpensTheOfflineManualWhenInstalledAndFindsOpenersOnlyOnPath)
{
    TemporaryFolder folder;
    const juce::File root (folder.path.string());
    const auto manual = root.getChildFile ("manual/index.html");
    EXPECT_FALSE (ManualLink::manualURL (manual).isLocalFile());
    EXPECT_TRUE (ManualLink::manualURL (manual).toString (false).startsWith ("https://"));

    manual.create();
    ASSERT_TRUE (ManualLink::manualURL (manual).isLocalFile());
    EXPECT_EQ (ManualLink::manualURL (manual).getLocalFile(), manual);
    EXPECT_TRUE (ManualLink::whereTheManualIs (ManualLink::manualURL (manual)).contains (manual.getFullPathName()));

    const auto bin = root.getChildFile ("bin");
    bin.createDirectory();
    const auto path = "relative:" + bin.getFullPathName();
    EXPECT_EQ (ManualLink::findOpener (path), "");

    const auto notExecutable = bin.getChildFile ("firefox");
    notExecutable.replaceWithText ("#!/bin/sh\n");
    EXPECT_EQ (ManualLink::findOpener (path), "") << "a file that cannot run is no opener";

    const auto opener = bin.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\n");
    ::chmod (opener.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (ManualLink::findOpener (path), opener.getFullPathName());
}
