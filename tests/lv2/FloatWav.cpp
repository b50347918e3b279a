/*
 * Reads and writes uncompressed 32-bit float WAV files through FloatWav's channel-major arrays.
 * read walks the RIFF chunks, takes the format, channel count, rate and bit depth from fmt, and
 * de-interleaves the first data chunk. write emits the standard 44-byte header followed by
 * interleaved samples. Both return an error text, or empty on success.
 */
#include "FloatWav.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
uint32_t le32 (const unsigned char* p)
{
    // The top byte is widened before its shift, so the 24-bit shift happens in unsigned arithmetic
    // rather than on a promoted int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t (p[3]) << 24);
}
uint16_t le16 (const unsigned char* p)
{
    return uint16_t (p[0] | (p[1] << 8));
}

void put32 (std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (char ((v >> (8 * i)) & 0xff));
}
void put16 (std::string& out, uint16_t v)
{
    out.push_back (char (v & 0xff));
    out.push_back (char (v >> 8));
}
} // namespace

std::string FloatWav::read (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return "cannot open " + path;
    const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0
        || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return path + " is not a WAV file";

    int format = 0, bits = 0;
    // Each chunk is an 8-byte header, a four-character id and a little-endian size, followed by a
    // body padded to an even length, which is why size & 1 is added when advancing.
    for (size_t pos = 12; pos + 8 <= bytes.size();)
    {
        const auto size = le32 (&bytes[pos + 4]);
        const auto* body = &bytes[pos + 8];
        // Rejects a chunk whose declared body runs past the end of the file before any of its body
        // is read.
        if (pos + 8 + size > bytes.size())
            return path + " is truncated";

        if (std::memcmp (&bytes[pos], "fmt ", 4) == 0 && size >= 16)
        {
            format = le16 (body);
            channels = le16 (body + 2);
            sampleRate = le32 (body + 4);
            bits = le16 (body + 14);
            if (format == 0xfffe && size >= 26)
                format = le16 (body + 24); // extensible: the sub-format's tag
        }
        else if (std::memcmp (&bytes[pos], "data", 4) == 0)
        {
            // Relies on fmt coming before data; a data chunk seen first leaves format at 0 and is
            // rejected.
            if (format != 3 || bits != 32 || channels < 1)
                return path + " is not 32-bit float";
            // A trailing partial frame is dropped: 20 bytes of stereo data give 2 frames.
            const auto frameCount = size / (4u * uint32_t (channels));
            samples.assign (size_t (channels), std::vector<float> (frameCount));
            for (uint32_t f = 0; f < frameCount; ++f)
                for (int c = 0; c < channels; ++c)
                    std::memcpy (&samples[size_t (c)][f], body + 4 * (f * uint32_t (channels) + uint32_t (c)), 4);
            return {};
        }
        pos += 8 + size + (size & 1);
    }
    return path + " has no data chunk";
}

std::string FloatWav::write (const std::string& path) const
{
    // The frame count comes from channel 0, so all channels are taken to be the same length.
    const auto dataBytes = uint32_t (frames() * size_t (channels) * 4);
    std::string out;
    out += "RIFF";
    // 36 counts the bytes after this field up to the data: 4 for WAVE, 8 + 16 for fmt and 8 for
    // the data header.
    put32 (out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32 (out, 16);
    put16 (out, 3);
    put16 (out, uint16_t (channels));
    put32 (out, uint32_t (sampleRate));
    // Byte rate and block align; 48000 Hz stereo gives 384000 bytes a second and 8-byte frames.
    put32 (out, uint32_t (sampleRate) * uint32_t (channels) * 4);
    put16 (out, uint16_t (channels * 4));
    put16 (out, 32);
    out += "data";
    put32 (out, dataBytes);
    for (size_t f = 0; f < frames(); ++f)
        for (int c = 0; c < channels; ++c)
            out.append (reinterpret_cast<const char*> (&samples[size_t (c)][f]), 4);

    std::ofstream file (path, std::ios::binary);
    file.write (out.data(), std::streamsize (out.size()));
    // The stream state after writing reflects both a failed open and a failed write.
    return file ? std::string() : "cannot write " + path;
}
