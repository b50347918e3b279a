#include "core/state/NumberText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// An exponent longer than this could overflow the reader's int. No float
// needs more than three digits.
constexpr int longestSafeExponent = 9;

// Follows the reader's own path: white space, a sign, the mantissa's digits
// and point, then an exponent (a mantissa without digits reads as 0 before
// any exponent is looked at). Gives the number's meaning when its exponent
// is too long for the reader, nothing otherwise.
std::optional<double> valueOfOverlongExponent (juce::StringRef text) noexcept
{
    auto p = text.text.findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    bool hasDigits = false, isZero = true, pointSeen = false;
    for (;; ++p)
    {
        if (isDigit (*p))
        {
            hasDigits = true;
            isZero = isZero && *p == '0';
        }
        else if (*p == '.' && ! pointSeen)
        {
            pointSeen = true;
        }
        else
        {
            break;
        }
    }

    if (! hasDigits || (*p != 'e' && *p != 'E'))
        return {};

    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    while (*p == '0')
        ++p;

    int exponentDigits = 0;
    for (; isDigit (*p); ++p)
        ++exponentDigits;

    if (exponentDigits <= longestSafeExponent)
        return {};

    const double magnitude = isZero || negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}
} // namespace

bool hasOverlongExponent (juce::StringRef text) noexcept
{
    return valueOfOverlongExponent (text).has_value();
}

double readNumber (juce::StringRef text) noexcept
{
    if (const auto meaning = valueOfOverlongExponent (text))
        return *meaning;
    return juce::CharacterFunctions::getDoubleValue (text.text);
}

double readTypedNumber (juce::StringRef text) noexcept
{
    const double number = readNumber (text);
    return std::isnan (number) ? 0.0 : number;
}
