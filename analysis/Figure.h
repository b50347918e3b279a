#pragma once

#include <optional>
#include <string>

// A measured number, or the reason it could not be measured. Reports print
// one or the other, never a number nobody measured.
struct Figure
{
    std::optional<double> value;
    std::string reason;

    static Figure measured (double v) { return { v, {} }; }
    static Figure unmeasured (std::string why) { return { std::nullopt, std::move (why) }; }

    bool has() const noexcept { return value.has_value(); }
};
