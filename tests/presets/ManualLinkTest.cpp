#include "presets/ManualLink.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

namespace
{
// Processes whose parent is this one, finished or not.
int childrenOfThisProcess()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        std::ifstream stat (entry.path() / "stat");
        std::string pid, name, state;
        long parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == (long) getpid())
            ++count;
    }
    return count;
}
} // namespace

// The opener gets the address as its one argument, without a shell, and is
// collected once it ends: nothing is left behind in the host.
TEST (ManualLink, TheOpenerGetsTheAddressAndLeavesNoChildBehind)
{
    TemporaryFolder folder;
    const juce::File root (folder.path.string());
    const auto received = root.getChildFile ("received");
    const auto opener = root.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + received.getFullPathName() + "'\n", false, false,
                            "\n");
    ::chmod (opener.getFullPathName().toRawUTF8(), 0755);

    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", root.getFullPathName().toRawUTF8(), 1);
    const juce::URL page ("https://example.org/manual?a=1&b=$(touch x)");
    const auto opened = ManualLink::openWithDesktop (page);
    ::setenv ("PATH", savedPath.toRawUTF8(), 1);
    ASSERT_TRUE (opened);

    for (int i = 0; i < 200 && childrenOfThisProcess() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (childrenOfThisProcess(), 0);
    EXPECT_EQ (received.loadFileAsString(), page.toString (true));
    EXPECT_FALSE (root.getChildFile ("x").exists()) << "the address went through a shell";

    ::setenv ("PATH", root.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (ManualLink::openWithDesktop (page));
    ::setenv ("PATH", savedPath.toRawUTF8(), 1);
}
