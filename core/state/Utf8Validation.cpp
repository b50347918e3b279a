#include "core/state/Utf8Validation.h"

namespace
{
bool isContinuation (unsigned char byte) noexcept
{
    return (byte & 0xc0u) == 0x80u;
}

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
std::size_t sequenceLength (unsigned char lead) noexcept
{
    if (lead < 0x80u)
        return 1;
    if (lead >= 0xc2u && lead <= 0xdfu)
        return 2;
    if (lead >= 0xe0u && lead <= 0xefu)
        return 3;
    if (lead >= 0xf0u && lead <= 0xf4u)
        return 4;
    return 0;
}

// The second byte's narrower range after some lead bytes rules out overlong
// forms, UTF-16 surrogates and code points above U+10FFFF.
bool secondByteFits (unsigned char lead, unsigned char second) noexcept
{
    switch (lead)
    {
        case 0xe0u:
            return second >= 0xa0u;
        case 0xedu:
            return second <= 0x9fu;
        case 0xf0u:
            return second >= 0x90u;
        case 0xf4u:
            return second <= 0x8fu;
        default:
            return true;
    }
}
} // namespace

bool isValidUtf8 (const char* bytes, std::size_t length) noexcept
{
    const auto* text = reinterpret_cast<const unsigned char*> (bytes);

    for (std::size_t i = 0; i < length;)
    {
        const auto sequence = sequenceLength (text[i]);
        if (sequence == 0 || sequence > length - i)
            return false;

        for (std::size_t k = 1; k < sequence; ++k)
            if (! isContinuation (text[i + k]))
                return false;

        if (sequence > 1 && ! secondByteFits (text[i], text[i + 1]))
            return false;

        i += sequence;
    }
    return true;
}
