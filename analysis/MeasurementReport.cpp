/*
 * Renders one ResponseMeasurement in two forms: table builds aligned text, and json builds an
 * nlohmann object. In the table every figure passes through a Notes collector, which turns an
 * unmeasured figure into "-" and keeps its reason. The reasons are then grouped and printed after
 * all rows, so table must finish every cell before it calls grouped(). In JSON, figureJson writes
 * null plus a "_reason" member instead. Both forms read the same fields, and the only value either
 * derives is the length in seconds, from the sample count and the rate.
 */
#include "analysis/MeasurementReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

namespace MeasurementReport
{
namespace
{
// std::fixed with setprecision gives exactly `decimals` digits after the point: fixed (2.0, 2) is
// "2.00", and 0 decimals prints no point at all.
std::string fixed (double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision (decimals) << value;
    return text.str();
}

// Text at or over the width comes back whole, never cut, so an overlong cell pushes the later
// columns of its row to the right.
std::string padLeft (const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string (width - text.size(), ' ') + text;
}

std::string padRight (const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string (width - text.size(), ' ');
}

// Collects the reasons behind the table's dashes, each printed once.
struct Notes
{
    // Entries are kept in the order the cells were made, with repeats; grouped() merges them
    // later.
    std::vector<std::pair<std::string, std::string>> lines; // what, why

    // The "-" keeps the column's place in the row, while the pair (what, reason) is recorded for
    // the notes.
    std::string cell (const Figure& figure, int decimals, const std::string& what)
    {
        if (figure.has())
            return fixed (*figure.value, decimals);
        lines.emplace_back (what, figure.reason);
        return "-";
    }

    // One line per reason, naming every figure it holds back.
    std::vector<std::string> grouped() const
    {
        // A linear search over the reasons keeps them in order of first appearance. For example,
        // "T20 125 Hz" and "T30 125 Hz" sharing one reason become the single line "T20 125 Hz, T30
        // 125 Hz: reason".
        std::vector<std::pair<std::string, std::string>> byReason; // why, whats
        for (const auto& line : lines)
        {
            const auto& why = line.second;
            auto found = std::find_if (byReason.begin(), byReason.end(),
                                       [&why] (const auto& entry) { return entry.first == why; });
            if (found == byReason.end())
                byReason.emplace_back (why, line.first);
            else
                found->second += ", " + line.first;
        }
        std::vector<std::string> result;
        for (const auto& [why, whats] : byReason)
            result.push_back (whats + ": " + why);
        return result;
    }
};

// The label is padded to 12 columns so that the values line up; a label of 12 or more characters
// runs straight into its value.
std::string summaryLine (const std::string& label, const std::string& value)
{
    return "  " + padRight (label, 12) + value + "\n";
}

// A measured figure becomes a number. Otherwise the key is null and key + "_reason" holds the
// text. The function returns a copy of the whole object, which the callers here do not use.
nlohmann::json figureJson (nlohmann::json& object, const std::string& key, const Figure& figure)
{
    if (figure.has())
        object[key] = *figure.value;
    else
    {
        object[key] = nullptr;
        object[key + "_reason"] = figure.reason;
    }
    return object;
}

// The correlation is written only beside a measured time, as the table prints "-" in its r
// columns.
void fitJson (nlohmann::json& object, const std::string& key, const DecayAnalysis::DecayFit& fit)
{
    figureJson (object, key + "_s", fit.seconds);
    if (fit.seconds.has())
        object[key + "_r"] = fit.correlation;
}
} // namespace

std::string table (const ResponseMeasurement& m, const std::string& title)
{
    std::ostringstream out;
    Notes notes;

    out << title << "\n";
    out << "  response: " << m.numChannels << " ch, " << fixed (m.sampleRate, 0) << " Hz, "
        << fixed (m.numSamples / m.sampleRate, 2) << " s\n";
    if (m.nonFiniteSamples > 0)
        out << "  WARNING: " << m.nonFiniteSamples << " non-finite samples, the first at "
            << fixed (m.firstNonFiniteSeconds, 3) << " s\n";

    // The unit goes only after a measured value, so a dash stays bare.
    out << summaryLine ("peak", notes.cell (m.peakDb, 1, "peak") + (m.peakDb.has() ? " dBFS" : ""));
    out << summaryLine ("RMS", notes.cell (m.rmsDb, 1, "RMS") + (m.rmsDb.has() ? " dBFS" : ""));
    // cell is called only in the unmeasured branch, so a measured pre-delay bypasses Notes and is
    // shown in ms with its sample count.
    out << summaryLine ("pre-delay", m.preDelaySeconds.has() ? fixed (*m.preDelaySeconds.value * 1000.0, 2) + " ms ("
                                                                   + std::to_string (m.preDelaySamples) + " samples)"
                                                             : notes.cell (m.preDelaySeconds, 0, "pre-delay"));
    out << summaryLine ("tail IACC",
                        notes.cell (m.tailCorrelation, 3, "tail IACC")
                            + (m.tailCorrelation.has() ? "  (from 80 ms after the onset, lags within 1 ms)" : ""));

    if (! m.bands.empty())
    {
        // Each column has its own width. The header's first column is left-aligned and the rest
        // right-aligned, the same way the rows below are padded.
        const std::vector<std::pair<std::string, size_t>> columns { { "band", 11 },    { "EDT s", 8 }, { "T20 s", 8 },
                                                                    { "r T20", 9 },    { "T30 s", 8 }, { "r T30", 9 },
                                                                    { "decay dB", 10 } };
        out << "\n";
        for (size_t i = 0; i < columns.size(); ++i)
            out << (i == 0 ? padRight (columns[i].first, columns[i].second)
                           : padLeft (columns[i].first, columns[i].second));
        out << "\n";

        for (const auto& band : m.bands)
        {
            const auto& d = band.decay;
            // These r cells skip Notes because the time in the same row has already recorded the
            // same reason.
            const auto correlation = [] (const DecayAnalysis::DecayFit& fit)
            {
                return fit.seconds.has() ? fixed (fit.correlation, 4) : std::string ("-");
            };

            // Each "what" joins the figure and the band, as in "EDT 1 kHz", so the grouped notes
            // can tell bands apart.
            out << padRight (band.name, 11) << padLeft (notes.cell (d.edt.seconds, 2, "EDT " + band.name), 8)
                << padLeft (notes.cell (d.t20.seconds, 2, "T20 " + band.name), 8) << padLeft (correlation (d.t20), 9)
                << padLeft (notes.cell (d.t30.seconds, 2, "T30 " + band.name), 8) << padLeft (correlation (d.t30), 9)
                << padLeft (notes.cell (d.decayRangeDb, 1, "decay " + band.name), 10) << "\n";
        }
    }

    // The notes section appears only when some figure was refused.
    if (! notes.lines.empty())
    {
        out << "\nnot measured:\n";
        for (const auto& line : notes.grouped())
            out << "  " << line << "\n";
    }
    return out.str();
}

std::string json (const ResponseMeasurement& m, const std::string& title)
{
    nlohmann::json root;
    root["title"] = title;
    root["sample_rate"] = m.sampleRate;
    root["channels"] = m.numChannels;
    root["length_s"] = m.numSamples / m.sampleRate;
    root["non_finite_samples"] = m.nonFiniteSamples;
    figureJson (root, "peak_dbfs", m.peakDb);
    figureJson (root, "rms_dbfs", m.rmsDb);
    figureJson (root, "predelay_s", m.preDelaySeconds);
    // The sample count is written only when it is non-negative.
    if (m.preDelaySamples >= 0)
        root["predelay_samples"] = m.preDelaySamples;
    figureJson (root, "tail_iacc", m.tailCorrelation);

    root["bands"] = nlohmann::json::array();
    for (const auto& band : m.bands)
    {
        nlohmann::json entry;
        entry["band"] = band.name;
        // A zero or negative midband leaves the key out.
        if (band.midband > 0.0)
            entry["midband_hz"] = band.midband;
        fitJson (entry, "edt", band.decay.edt);
        fitJson (entry, "t20", band.decay.t20);
        fitJson (entry, "t30", band.decay.t30);
        figureJson (entry, "decay_range_db", band.decay.decayRangeDb);
        entry["reached_noise_floor"] = band.decay.reachedNoiseFloor;
        // The floor level appears only with a floor, matching how Result fills it.
        if (band.decay.reachedNoiseFloor)
            entry["noise_floor_db"] = band.decay.noiseFloorDb;
        root["bands"].push_back (entry);
    }
    // dump (2) indents by two spaces; the trailing newline ends the output like the table's lines.
    return root.dump (2) + "\n";
}
} // namespace MeasurementReport
