#include "AudioFiles.h"

#include "AtomicFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

namespace AudioFiles
{
namespace
{
namespace fs = std::filesystem;

juce::String whyNotReadable (const juce::File& file)
{
    const auto path = file.getFullPathName();
    std::error_code error;
    const auto status = fs::status (path.toStdString(), error);
    if (! fs::exists (status))
        return "input file not found: " + path;
    if (fs::is_directory (status))
        return "input is a directory, not an audio file: " + path;
    // A pipe or a device would be read until it ends, if ever, and the
    // readers need to seek: audio comes from a file.
    if (! fs::is_regular_file (status))
        return "input is not a regular file (a pipe or a device?); save the audio to a file first: " + path;
    return {};
}

juce::AudioFormat* formatOf (juce::AudioFormatManager& formats, const juce::AudioFormatReader& reader)
{
    for (auto* format : formats)
        if (format->getFormatName() == reader.getFormatName())
            return format;
    return nullptr;
}

// A header may claim more frames than its file holds: a recorder stopped
// early, or a writer to a pipe could not go back to fill in the size and
// claimed the most it could. The memory-mapped reader knows where the
// samples begin; mapping the claimed frames maps only those the file holds,
// so its section ends at the last whole frame present. Nothing is read
// through the map. Should mapping fail, the file's size is the bound.
juce::int64 framesPresent (juce::AudioFormat& format, const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto claimed = reader.lengthInSamples;
    if (claimed <= 0)
        return 0;

    // No more frames than the file has bytes keeps the mapped byte range
    // within reach of the file's size, however large the claim.
    const auto fileSize = file.getSize();
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    if (mapped != nullptr && mapped->mapSectionOfFile ({ 0, juce::jmin (claimed, fileSize) }))
        return mapped->getMappedSection().getEnd();

    const auto bytesPerFrame = juce::jmax (1, static_cast<int> (reader.numChannels * reader.bitsPerSample / 8));
    return juce::jmin (claimed, fileSize / bytesPerFrame);
}

juce::String seconds (juce::int64 frames, double sampleRate)
{
    return juce::String (static_cast<double> (frames) / sampleRate, 2) + " s";
}

// JUCE's writers delete the stream they write to; the atomic writer keeps
// its own, so a writer is given one that passes everything on.
class PassingStream final : public juce::OutputStream
{
public:
    explicit PassingStream (juce::OutputStream& destinationToUse) : destination (destinationToUse) {}

    void flush() override { destination.flush(); }
    bool setPosition (juce::int64 position) override { return destination.setPosition (position); }
    juce::int64 getPosition() override { return destination.getPosition(); }
    bool write (const void* data, size_t bytes) override { return destination.write (data, bytes); }

private:
    juce::OutputStream& destination;
};
} // namespace

juce::String read (const juce::File& file, Loaded& audio)
{
    if (auto why = whyNotReadable (file); why.isNotEmpty())
        return why;

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return "cannot read input file: " + file.getFullPathName();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    auto* format = reader != nullptr ? formatOf (formats, *reader) : nullptr;
    if (format == nullptr)
        return "unsupported or corrupt audio file (WAV and AIFF are supported): " + file.getFullPathName();

    const auto frames = framesPresent (*format, file, *reader);
    if (reader->numChannels < 1 || reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0
        || reader->lengthInSamples < 0 || frames > std::numeric_limits<int>::max() / 2)
        return "unsupported audio layout (channels, rate or length): " + file.getFullPathName();

    audio.sampleRate = reader->sampleRate;
    if (frames < reader->lengthInSamples)
        audio.warning = file.getFullPathName() + ": the header claims "
                        + seconds (reader->lengthInSamples, audio.sampleRate) + " of audio but the file holds "
                        + seconds (frames, audio.sampleRate) + "; rendering what is there";

    audio.buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (frames));
    if (! reader->read (&audio.buffer, 0, audio.buffer.getNumSamples(), 0, true, true))
        return "failed reading audio data from " + file.getFullPathName();
    return {};
}

juce::String writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    return AtomicFile::write (file,
                              [&] (juce::OutputStream& stream)
                              {
                                  auto passing = std::make_unique<PassingStream> (stream);
                                  juce::WavAudioFormat wav;
                                  std::unique_ptr<juce::AudioFormatWriter> writer (
                                      wav.createWriterFor (passing.get(), sampleRate,
                                                           static_cast<unsigned> (audio.getNumChannels()), 32, {}, 0));
                                  if (writer == nullptr)
                                      return false;
                                  passing.release(); // the writer owns it now
                                  // The writer completes the header as it goes, before the file is closed.
                                  return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
                              });
}
} // namespace AudioFiles
