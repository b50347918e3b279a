#pragma once

#include "analysis/ResponseMeasurement.h"

#include <string>

// The two ways a measurement is printed: an aligned table for people and JSON
// for programs. A figure that was not measured appears as "-" in the table
// (with its reason in the notes below it) and as null in JSON (with a
// "…_reason" member); no number is ever printed for it.
namespace MeasurementReport
{
std::string table (const ResponseMeasurement&, const std::string& title);
std::string json (const ResponseMeasurement&, const std::string& title);
} // namespace MeasurementReport
