#include "core/state/RegularFile.h"
#include "core/state/StateRestore.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

// State and preset files are read through parseStateFile (the render tool's
// --state and preset paths too). Only a regular file of at most the size
// limit is read; anything else is refused at once with the reason, under a
// time limit so that a reader that blocks fails instead of hanging.
TEST (StateFile, OnlyRegularFilesWithinTheLimitAreRead)
{
    TemporaryFolder folder;
    const auto good = folder.write ("good.xml", R"(<LUMIVELLE_STATE><PARAM id="fly" value="5.0"/></LUMIVELLE_STATE>)");
    const auto large =
        folder.write ("large.xml", "<LUMIVELLE_STATE>" + std::string (maxStateTextBytes, ' ') + "</LUMIVELLE_STATE>");
    auto files = makeSpecialFiles (folder.path, ".xml", good);
    files.push_back ({ "a file over the limit", large, false });
    files.push_back ({ "a missing file", folder.path / "absent.xml", false });

    const std::map<std::string, juce::String> refusals {
        { "a FIFO", "it is a FIFO (named pipe), not a regular file" },
        { "a link to /dev/zero", "it is a device, not a regular file" },
        { "a folder", "it is a folder, not a file" },
        { "a file over the limit", "it is larger than 1 MB" },
        { "a missing file", "it does not exist" },
    };

    for (const auto& file : files)
    {
        std::unique_ptr<juce::XmlElement> xml;
        juce::String whyRefused;
        ASSERT_TRUE (returnsWithin (std::chrono::seconds (5), [&] { xml = parseStateFile (file.path, &whyRefused); },
                                    { files[0].path }))
            << file.what << " blocked";

        if (file.isRegular)
        {
            ASSERT_NE (xml, nullptr) << file.what << ": " << whyRefused;
            EXPECT_EQ (xml->getChildByAttribute ("id", "fly")->getStringAttribute ("value"), "5.0");
        }
        else
        {
            EXPECT_EQ (xml, nullptr) << file.what;
            EXPECT_EQ (whyRefused, refusals.at (file.what)) << file.what;
        }
    }
}

// The limit holds for files whose reported size is not their length: this
// one reports 0 bytes and holds about a kilobyte.
TEST (StateFile, ReadingStopsAtTheLimitWhateverTheSizeReported)
{
    ASSERT_EQ (std::filesystem::file_size ("/proc/self/status"), 0u);
    juce::MemoryBlock bytes;
    EXPECT_EQ (readRegularFile ("/proc/self/status", 64, bytes), "it is larger than 64 bytes");
    EXPECT_EQ (readRegularFile ("/proc/self/status", 1 << 20, bytes), "");
    EXPECT_GT (bytes.getSize(), 64u);
}
