// Cost of loading a tone-model file: the shipped model, and hostile files at
// the loader's 32 MB limit whose bulk is either metadata the loader does not
// read or weights it must. "peak_MB" is the process's peak resident memory
// during the load, above what it held before (Linux: the peak is reset first).

#include "neural/dsp.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
std::string just_under_the_limit (const std::string& head, const std::string& unit, const std::string& tail)
{
    const auto room = neural::MAX_MODEL_FILE_BYTES - head.size() - tail.size();
    std::string text = head;
    text.reserve (neural::MAX_MODEL_FILE_BYTES);
    for (auto count = room / unit.size(); count > 0; --count)
        text += unit;
    text.back() = ' '; // the unit's trailing comma
    return text + tail;
}

const std::string linear_head = R"({"version": "0.7.0", "architecture": "Linear",
    "config": {"receptive_field": 2, "bias": false}, )";

// Millions of empty objects in metadata, which the loader never uses.
std::string metadata_bomb()
{
    return just_under_the_limit (linear_head + R"("weights": [0.5, 0.25], "metadata": {"x": [)", "{},", "]}}");
}

// As many weights as fit: the loader must read them all before it can tell
// that the count does not match the configuration.
std::string weights_flood()
{
    return just_under_the_limit (linear_head + R"("weights": [)", "0.123456,", "]}");
}

long peak_resident_kilobytes()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stol (line.substr (6));
    return 0;
}

long resident_kilobytes_now()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return 0;
}

// Hands freed memory back first, so that what an earlier load left with the
// allocator is not counted as already resident; writing 5 to clear_refs then
// resets the peak resident size to the current one.
void reset_peak_resident()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
    std::ofstream ("/proc/self/clear_refs") << "5";
}

void load (benchmark::State& state, const std::filesystem::path& file)
{
    long peak_above_start = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        reset_peak_resident();
        const auto before = resident_kilobytes_now();
        state.ResumeTiming();

        try
        {
            benchmark::DoNotOptimize (neural::get_dsp (file));
        }
        catch (const std::exception&)
        {
            // A refusal costs what it costs; that is the figure.
        }

        state.PauseTiming();
        peak_above_start = std::max (peak_above_start, peak_resident_kilobytes() - before);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = static_cast<double> (peak_above_start) / 1024.0;
}

void BM_ModelLoadShipped (benchmark::State& state)
{
    load (state, std::filesystem::path (LUMIVELLE_SOURCE_DIR) / "models/warm-tilt.tonemodel");
}

void BM_ModelLoadMetadataBomb (benchmark::State& state)
{
    const TemporaryFolder folder ("lumivelle-bench");
    load (state, folder.write ("metadata.tonemodel", metadata_bomb()));
}

void BM_ModelLoadWeightsFlood (benchmark::State& state)
{
    const TemporaryFolder folder ("lumivelle-bench");
    load (state, folder.write ("weights.tonemodel", weights_flood()));
}
} // namespace

BENCHMARK (BM_ModelLoadShipped)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ModelLoadMetadataBomb)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ModelLoadWeightsFlood)->Unit (benchmark::kMillisecond)->Iterations (3);
