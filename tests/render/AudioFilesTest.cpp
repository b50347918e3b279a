#include "tools/render/AudioFiles.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr int rate = 48000;
constexpr int framesWritten = 4800; // 0.1 s of 16-bit stereo

std::string littleEndian (std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char> ((value >> (8 * i)) & 0xff);
    return text;
}

std::string bigEndian (std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += static_cast<char> ((value >> (8 * i)) & 0xff);
    return text;
}

// The left channel counts up, the right down: a frame read from the wrong
// place, or made up, shows.
std::int16_t sampleAt (int frame, int channel)
{
    return static_cast<std::int16_t> (channel == 0 ? frame : -frame);
}

std::string wav (std::uint32_t claimedDataBytes, int extraBytes = 0)
{
    std::string file = "RIFF" + littleEndian (36 + claimedDataBytes, 4) + "WAVE";
    file += "fmt " + littleEndian (16, 4) + littleEndian (1, 2) + littleEndian (2, 2) + littleEndian (rate, 4)
            + littleEndian (rate * 4, 4) + littleEndian (4, 2) + littleEndian (16, 2);
    file += "data" + littleEndian (claimedDataBytes, 4);
    for (int frame = 0; frame < framesWritten; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            file += littleEndian (static_cast<std::uint16_t> (sampleAt (frame, channel)), 2);
    return file + std::string (static_cast<size_t> (extraBytes), '\x7f');
}

std::string aiff (std::uint32_t claimedFrames)
{
    // 48 kHz as an 80-bit extended number: 1.46484375 * 2^15.
    const std::string rate80 ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10);
    std::string file = "FORM" + bigEndian (46 + claimedFrames * 4, 4) + "AIFF";
    file += "COMM" + bigEndian (18, 4) + bigEndian (2, 2) + bigEndian (claimedFrames, 4) + bigEndian (16, 2) + rate80;
    file += "SSND" + bigEndian (8 + claimedFrames * 4, 4) + bigEndian (0, 4) + bigEndian (0, 4);
    for (int frame = 0; frame < framesWritten; ++frame)
        for (int channel = 0; channel < 2; ++channel)
            file += bigEndian (static_cast<std::uint16_t> (sampleAt (frame, channel)), 2);
    return file;
}

juce::File asFile (const std::filesystem::path& path)
{
    return juce::File (juce::String (path.string()));
}
} // namespace

// A header's length is a claim: a writer to a pipe cannot go back to fill
// it in and claims the most it can (0x7ffff000 bytes), a recording cut short
// claims what it meant to write. Only what the file holds is read, and only
// that is allocated for; a shortfall is told.
TEST (AudioFiles, ReadWhatTheFileHoldsWhateverTheHeaderClaims)
{
    struct Case
    {
        const char* name;
        std::string content;
        int frames;
        const char* warning; // empty: none
    };
    const std::vector<Case> cases {
        { "honest", wav (framesWritten * 4), framesWritten, "" },
        { "written to a pipe", wav (0x7ffff000u), framesWritten,
          "the header claims 11184.79 s of audio but the file holds 0.10 s; rendering what is there" },
        { "claiming 268 MB", wav (0x10000000u), framesWritten, "the header claims 1398.10 s" },
        { "ending mid-frame", wav (0x10000000u, 3), framesWritten, "the file holds 0.10 s" },
        { "a header and no samples", wav (0x7ffff000u).substr (0, 44), 0, "the file holds 0.00 s" },
        { "AIFF claiming 10 million frames", aiff (10000000u), framesWritten,
          "the header claims 208.33 s of audio but the file holds 0.10 s" },
        { "AIFF, honest", aiff (framesWritten), framesWritten, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder ("lumivelle-audio");
        const auto path = folder.write ("in.audio", c.content);

        AudioFiles::Loaded audio;
        ASSERT_EQ (AudioFiles::read (asFile (path), audio), "");
        EXPECT_EQ (audio.sampleRate, rate);
        ASSERT_EQ (audio.buffer.getNumChannels(), 2);
        EXPECT_EQ (audio.buffer.getNumSamples(), c.frames);
        if (*c.warning == '\0')
            EXPECT_EQ (audio.warning, "");
        else
            EXPECT_TRUE (audio.warning.contains (c.warning)) << audio.warning;

        int misread = 0;
        for (int frame = 0; frame < audio.buffer.getNumSamples(); ++frame)
            for (int channel = 0; channel < 2; ++channel)
                misread += audio.buffer.getSample (channel, frame) != sampleAt (frame, channel) / 32768.0f;
        EXPECT_EQ (misread, 0);
    }
}

// The WAV writer goes through the atomic writer's stream; its header, which
// it completes last, must describe exactly what it wrote.
TEST (AudioFiles, WrittenFloatWavReadsBackExactly)
{
    TemporaryFolder folder ("lumivelle-audio");
    juce::AudioBuffer<float> written (2, 1000);
    for (int i = 0; i < written.getNumSamples(); ++i)
    {
        written.setSample (0, i, std::sin (0.01f * static_cast<float> (i)));
        written.setSample (1, i, -0.5f + 1.0e-6f * static_cast<float> (i));
    }
    const auto file = asFile (folder.path / "out.wav");
    ASSERT_EQ (AudioFiles::writeFloatWav (file, written, 44100.0), "");

    AudioFiles::Loaded read;
    ASSERT_EQ (AudioFiles::read (file, read), "");
    EXPECT_EQ (read.warning, "");
    EXPECT_EQ (read.sampleRate, 44100.0);
    ASSERT_EQ (read.buffer.getNumSamples(), written.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < written.getNumSamples(); ++i)
            ASSERT_EQ (read.buffer.getSample (c, i), written.getSample (c, i)) << c << ", " << i;
}
