/*
 * Tests neural::get_dsp and its helpers, which turn a model file's JSON into a working DSP and
 * optionally a filled dspData record. Tests write fixtures built with model() and linear_model()
 * into a TemporaryFolder, then check that each failure surfaces as the expected exception type
 * and, for the loader's own errors, the exact message. Later tests cover the size, nesting and
 * file-type limits applied before parsing, and the parser registry. The last test checks that the
 * one-pass reader get_dsp_from_text agrees with loading a fully parsed nlohmann::json document.
 */
#include "tests/support/TemporaryFolder.h"
#include "RunModel.h"
#include "neural/RegularFile.h"
#include "neural/dsp.h"
#include "tests/support/SmallStack.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// The exception kinds a case may expect; failed_as turns each one into a type test.
enum class Failure
{
    runtime_error,
    length_error,
    out_of_range,
    invalid_argument,
    json_parse_error,
    json_type_error
};

struct LoaderCase
{
    const char* name;
    std::string json;
    Failure failure;
    std::string message; // checked for the loader's own exceptions
};

// A Linear config of receptive field 2 with bias, and the three weights it needs; fixtures splice
// these fragments into model().
const std::string good_config = R"("architecture": "Linear", "config": {"receptive_field": 2, "bias": true})";
const std::string good_weights = R"("weights": [0.5, 0.25, 0.125])";

// Builds an object with the version first and the rest after a comma; model("0.8.0", "") gives
// {"version": "0.8.0"}.
std::string model (const std::string& version, const std::string& rest)
{
    return R"({"version": ")" + version + "\"" + (rest.empty() ? "" : ", " + rest) + "}";
}

// A version 0.7.0 Linear file with the given config; the default two weights fit receptive field 2
// without bias.
std::string linear_model (const std::string& config, const std::string& weights = "[1.0, 0.0]")
{
    return model ("0.7.0", R"("architecture": "Linear", "config": )" + config + R"(, "weights": )" + weights);
}

// Uses dynamic_cast, so derived exceptions match too. length_error, out_of_range and
// invalid_argument derive from logic_error, so a runtime_error case does not accept them.
bool failed_as (Failure failure, const std::exception& error)
{
    switch (failure)
    {
        case Failure::runtime_error:
            return dynamic_cast<const std::runtime_error*> (&error) != nullptr;
        case Failure::length_error:
            return dynamic_cast<const std::length_error*> (&error) != nullptr;
        case Failure::out_of_range:
            return dynamic_cast<const std::out_of_range*> (&error) != nullptr;
        case Failure::invalid_argument:
            return dynamic_cast<const std::invalid_argument*> (&error) != nullptr;
        case Failure::json_parse_error:
            return dynamic_cast<const nlohmann::json::parse_error*> (&error) != nullptr;
        case Failure::json_type_error:
            return dynamic_cast<const nlohmann::json::type_error*> (&error) != nullptr;
    }
    // Reached only when failure holds a value outside the enumerators.
    return false;
}

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Messages from the JSON library are not pinned, so these cases carry an empty message that is
// never compared.
bool is_json_failure (Failure failure)
{
    return failure == Failure::json_parse_error || failure == Failure::json_type_error;
}
} // namespace

TEST (Loader, EveryFailureIsAnExceptionWithItsMessage)
{
    // Numeric limits have distinct failures. 1e12 does not fit an int and gives out_of_range,
    // while 2e9 fits but exceeds the 65536 maximum and gives length_error. The config of 5001
    // values parses, but it exceeds the 4096-value limit.
    const std::vector<LoaderCase> cases {
        { "not JSON", "{\"version\": ", Failure::json_parse_error, "" },
        { "no version", "{}", Failure::runtime_error, "Model file is missing \"version\"." },
        { "version not a string", R"({"version": 0.7})", Failure::json_type_error, "" },
        // Each fixture below stops where the loader must already have failed.
        { "too new", model ("0.8.0", ""), Failure::runtime_error,
          "Model config is an unsupported version 0.8.0. The latest fully-supported version is 0.7.0" },
        { "too old", model ("0.4.9", ""), Failure::runtime_error,
          "Model config is an unsupported version 0.4.9. The earliest supported version is 0.5.0. Try either converting the model to a more recent version, or update your version of the plugin." },
        { "version without patch", model ("0.5", ""), Failure::invalid_argument, "Invalid version string: 0.5" },
        { "no architecture", model ("0.7.0", R"("config": {}, "weights": [])"), Failure::runtime_error,
          "Model file is missing \"architecture\"." },
        { "no config", model ("0.7.0", R"("architecture": "Linear", "weights": [])"), Failure::runtime_error,
          "Model file is missing \"config\"." },
        { "no weights", model ("0.7.0", good_config), Failure::runtime_error,
          "Corrupted model file is missing weights." },
        { "weights not numbers", model ("0.7.0", good_config + R"(, "weights": ["a"])"), Failure::json_type_error, "" },
        { "weights an object", model ("0.7.0", good_config + R"(, "weights": {"0": 1.0})"), Failure::json_type_error,
          "" },
        { "a weight an array", model ("0.7.0", good_config + R"(, "weights": [0.5, [0.25], 1])"),
          Failure::json_type_error, "" },
        { "architecture not a string", model ("0.7.0", R"("architecture": 1, "config": {}, "weights": [])"),
          Failure::json_type_error, "" },
        { "sample rate null", model ("0.7.0", good_config + ", " + good_weights + R"(, "sample_rate": null)"),
          Failure::json_type_error, "" },
        { "sample rate boolean", model ("0.7.0", good_config + ", " + good_weights + R"(, "sample_rate": true)"),
          Failure::json_type_error, "" },
        { "loudness not a number",
          model ("0.7.0", good_config + ", " + good_weights + R"(, "metadata": {"loudness": "loud"})"),
          Failure::json_type_error, "" },
        { "unknown architecture", model ("0.7.0", R"("architecture": "Recurrent", "config": {}, "weights": [])"),
          Failure::runtime_error, "No config parser registered for architecture: Recurrent" },
        { "no receptive field", linear_model (R"({"bias": false})"), Failure::runtime_error,
          "Model config is missing \"receptive_field\"." },
        { "no bias", linear_model (R"({"receptive_field": 2})"), Failure::runtime_error,
          "Model config is missing \"bias\"." },
        { "config not an object", linear_model ("[2, false]"), Failure::runtime_error,
          "Model config is missing \"receptive_field\"." },
        { "bias not a boolean", linear_model (R"({"receptive_field": 2, "bias": 1})"), Failure::json_type_error, "" },
        { "receptive field a string", linear_model (R"({"receptive_field": "2", "bias": false})"),
          Failure::json_type_error, "" },
        { "negative receptive field", linear_model (R"({"receptive_field": -3, "bias": false})"), Failure::length_error,
          "Receptive field must not be negative" },
        { "huge receptive field", linear_model (R"({"receptive_field": 2e9, "bias": false})"), Failure::length_error,
          "Receptive field 2000000000 exceeds the supported maximum of 65536" },
        { "receptive field beyond int", linear_model (R"({"receptive_field": 1e12, "bias": false})"),
          Failure::out_of_range, "Model config value \"receptive_field\" is out of range." },
        { "no input channel", linear_model (R"({"receptive_field": 2, "bias": false, "in_channels": 0})"),
          Failure::runtime_error, "Channel counts must be positive" },
        { "absurd output channels",
          linear_model (R"({"receptive_field": 1, "bias": false, "out_channels": 100000000})", "[1.0]"),
          Failure::runtime_error, "Channel counts above 64 are not supported" },
        { "bias weight without bias", linear_model (R"({"receptive_field": 2, "bias": false})", "[1.0, 0.0, 0.5]"),
          Failure::runtime_error, "Params vector does not match expected size based on architecture parameters" },
        { "config of too many values",
          linear_model (R"({"receptive_field": 2, "bias": false, "x": [)" + repeated ("0, ", 5000) + "0]}"),
          Failure::runtime_error, "Model file's \"config\" holds more than 4096 values, the limit for a model file." },
    };

    // Every case is written under the same file name in one folder.
    TemporaryFolder folder;
    for (const auto& c : cases)
    {
        const auto file = folder.write ("case.tonemodel", c.json);
        try
        {
            (void) neural::get_dsp (file);
            ADD_FAILURE() << c.name << ": loaded";
        }
        catch (const std::exception& error)
        {
            // The type is checked for every case; the exact text only when is_json_failure is
            // false.
            EXPECT_TRUE (failed_as (c.failure, error)) << c.name << ": " << error.what();
            if (! is_json_failure (c.failure))
                EXPECT_EQ (error.what(), c.message) << c.name;
        }
    }

    // A path that does not exist gives a runtime_error whose message ends in a newline.
    try
    {
        (void) neural::get_dsp (folder.path / "absent.tonemodel");
        ADD_FAILURE() << "a missing file loaded";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Config file doesn't exist!\n");
    }
}

TEST (Loader, GoodFileGivesAWorkingModelAndFillsTheRecord)
{
    TemporaryFolder folder;
    // The third weight is the boolean true, read as a bias of 1, and the unknown "extra" key is
    // ignored.
    const auto file = folder.write ("good.tonemodel", model ("0.7.0", good_config + R"(, "weights": [0.5, 0.25, true],
        "sample_rate": 48000, "metadata": {"loudness": -18.5, "input_level_dbu": null, "output_level_dbu": 4}, "extra": 1)"));

    neural::dspData record;
    auto loaded = neural::get_dsp (file, record);
    ASSERT_NE (loaded, nullptr);
    // With input 1, 0, 2: 0.5 + 1 = 1.5, then 0.25 + 1 = 1.25, then 1.0 + 1 = 2.0.
    EXPECT_EQ (run (*loaded, { 1.0f, 0.0f, 2.0f }), (std::vector<float> { 1.5f, 1.25f, 2.0f }))
        << "taps 0.5, 0.25 on x[n], x[n-1]; bias true reads as 1";
    EXPECT_EQ (loaded->GetLoudness(), -18.5);
    EXPECT_FALSE (loaded->HasInputLevel()) << "a null level counts as absent";
    EXPECT_TRUE (loaded->HasOutputLevel());
    EXPECT_EQ (loaded->GetOutputLevel(), 4.0);
    EXPECT_EQ (loaded->GetExpectedSampleRate(), 48000.0);

    EXPECT_EQ (record.version, "0.7.0");
    EXPECT_EQ (record.architecture, "Linear");
    EXPECT_EQ (record.config.at ("receptive_field"), 2);
    EXPECT_EQ (record.weights, (std::vector<float> { 0.5f, 0.25f, 1.0f })) << "the caller's record keeps its weights";
    EXPECT_EQ (record.expected_sample_rate, 48000.0);
}

TEST (Loader, OptionalPartsMayBeAbsentOrIgnored)
{
    TemporaryFolder folder;
    // Version 0.7.5 is ahead of 0.7.0 only in its patch number, so it loads with a warning on
    // stderr.
    const auto file =
        folder.write ("plain.tonemodel", model ("0.7.5", good_config + ", " + good_weights + R"(, "metadata": 5)"));

    testing::internal::CaptureStderr();
    auto loaded = neural::get_dsp (file);
    const auto warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE (warnings.find ("Model config is a partially-supported version 0.7.5."), std::string::npos);

    // With no sample_rate key, the expected rate reads as -1.0.
    EXPECT_EQ (loaded->GetExpectedSampleRate(), -1.0);
    EXPECT_FALSE (loaded->HasLoudness()) << "metadata that is not an object holds nothing";
    EXPECT_FALSE (loaded->HasInputLevel());
}

TEST (Loader, RegistryKnowsLinearOnceAndOnlyOnce)
{
    // Linear is already registered before any test runs, so a second registration throws.
    auto& registry = neural::ConfigParserRegistry::instance();
    try
    {
        registry.registerParser ("Linear", neural::linear::create_config);
        ADD_FAILURE() << "a second Linear parser was accepted";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Config parser already registered for: Linear");
    }
    // A Linear config of receptive field 1 without bias, built with the single weight 3, is a gain
    // of 3.
    const auto config = registry.parse ("Linear", { { "receptive_field", 1 }, { "bias", false } }, 48000.0);
    auto built = config->create ({ 3.0f }, 48000.0);
    EXPECT_EQ (run (*built, { 1.0f, 2.0f }), (std::vector<float> { 3.0f, 6.0f }));
}

// Limits checked before the file is read or any value is built: the loader
// runs in the plug-in's constructor, on whatever thread the host creates it.
TEST (Loader, OversizedOrDeeplyNestedFilesAreRefusedBeforeReading)
{
    TemporaryFolder folder;
    // 300000 opening then closing brackets: far past the 64-level limit while still small in
    // bytes.
    const auto deep = folder.write ("deep.tonemodel", std::string (300000, '[') + std::string (300000, ']'));
    // Brackets and braces sit inside a string value, which the nesting check must skip.
    const auto deepInStrings =
        folder.write ("strings.tonemodel",
                      model ("0.7.0", good_config + ", " + good_weights + R"(, "metadata": {"note": "[[[[\"{{{{"})"));
    const auto large = folder.path / "large.tonemodel";
    // The file holds "{" and is extended with zeros to one byte past MAX_MODEL_FILE_BYTES. Getting
    // the size message rather than a parse error shows that size is checked first.
    std::filesystem::resize_file (folder.write ("large.tonemodel", "{"), neural::MAX_MODEL_FILE_BYTES + 1);

    const std::pair<std::filesystem::path, std::string> refused[] {
        { deep, "Model file nests deeper than 64 levels, the limit for a model file." },
        { large, "Model file is larger than 32 MB, the limit for a model file." },
    };

    runOnSmallStack (
        [&]
        {
            for (const auto& [file, message] : refused)
            {
                try
                {
                    (void) neural::get_dsp (file);
                    ADD_FAILURE() << file << " loaded";
                }
                catch (const std::runtime_error& error)
                {
                    EXPECT_EQ (error.what(), message);
                }
            }
            // Brackets inside strings are text, not structure.
            EXPECT_NE (neural::get_dsp (deepInStrings), nullptr);
        });
}

// A FIFO would block the loader until something writes to it, and a link to
// /dev/zero would read for ever: only regular files are read, and the rest
// is refused at once. Each load runs under a time limit, so a reader that
// blocks fails here instead of hanging the suite.
TEST (Loader, OnlyRegularFilesAreRead)
{
    TemporaryFolder folder;
    const auto good = folder.write ("good.tonemodel", model ("0.7.0", good_config + ", " + good_weights));
    const auto files = makeSpecialFiles (folder.path, ".tonemodel", good);
    const std::map<std::string, std::string> refusals {
        { "a FIFO", "Model file is a FIFO (named pipe), not a regular file." },
        { "a link to /dev/zero", "Model file is a device, not a regular file." },
        { "a folder", "Model file is a folder, not a regular file." },
    };

    for (const auto& file : files)
    {
        // Holds "loaded", "null" or the exception text, so regular and refused files compare as
        // one string.
        std::string outcome;
        const auto load = [&]
        {
            try
            {
                outcome = neural::get_dsp (file.path) != nullptr ? "loaded" : "null";
            }
            catch (const std::exception& error)
            {
                outcome = error.what();
            }
        };
        // A load that blocks fails this check within five seconds instead of hanging, and ASSERT
        // stops the loop there.
        ASSERT_TRUE (returnsWithin (std::chrono::seconds (5), load, { files[0].path })) << file.what << " blocked";
        // refusals.at throws std::out_of_range for a kind missing from the map, so a new special
        // file cannot pass unnoticed.
        EXPECT_EQ (outcome, file.isRegular ? "loaded" : refusals.at (file.what)) << file.what;
    }
}

// A file may report a size that is not its length (this one reports 0 and
// holds about a kilobyte): reading stops past the limit all the same.
TEST (Loader, ReadingStopsAtTheLimitWhateverTheSizeReported)
{
    // Precondition: this file reports size 0, so a check on the reported size alone would let it
    // through.
    ASSERT_EQ (std::filesystem::file_size ("/proc/self/status"), 0u);
    // The real contents exceed 64 bytes, so reading ends as too_large despite the reported size.
    EXPECT_EQ (neural::read_regular_file ("/proc/self/status", 64).outcome, neural::FileText::Outcome::too_large);
    // With a 1 MiB limit the whole text is read, which shows that the 64-byte refusal came from
    // the contents.
    const auto whole = neural::read_regular_file ("/proc/self/status", 1 << 20);
    EXPECT_EQ (whole.outcome, neural::FileText::Outcome::read);
    EXPECT_GT (whole.text.size(), 64u);
}

// The loader reads its keys in one pass and builds nothing for the rest; it
// must agree with reading the whole document first, where keys repeat (the
// last one counts), where metadata is not an object, and past a bulk of
// values it does not read.
TEST (Loader, OnePassReadingAgreesWithTheWholeDocument)
{
    // 200000 empty objects, followed by a string full of brackets that a one-pass reader must skip
    // without building values.
    const std::string bulk = R"("notes": [)" + repeated ("{}, ", 200000) + R"({"x": [[["]]]"]]]}])";
    // The cases cover repeated keys, metadata that is an array, loudness that is an array, a
    // config placed after bulk under an unknown key, keys in a different order, weights that are a
    // number, and a top level that is an array. Some load and some are refused; either way the two
    // readers must agree.
    const std::string cases[] {
        // The later weights and loudness win, so the model uses 0.5, 0.25, 0.125 and a loudness of
        // -18.
        model ("0.7.0", good_config + R"(, "weights": [9], "metadata": {"loudness": -20, )" + bulk
                            + R"(, "loudness": -18}, "weights": [0.5, 0.25, 0.125], "sample_rate": 44100)"),
        model ("0.7.0", good_config + ", " + good_weights + R"(, "metadata": [1, {"loudness": 3}])"),
        model ("0.7.0", good_config + ", " + good_weights + R"(, "metadata": {"loudness": [1]})"),
        model ("0.7.0", good_config + ", " + good_weights + R"(, "extra": {)" + bulk
                            + R"(}, "config": {"receptive_field": 3, "bias": false})"),
        R"({"weights": [1, 2], "version": "0.6.0", "config": {"bias": true, "receptive_field": 1}, "architecture": "Linear"})",
        R"({"weights": 1, "version": "0.6.0", "config": {}, "architecture": "Linear"})",
        R"([{"version": "0.6.0"}])",
    };

    // Sums up a load as one string: loudness, rate, the response to an impulse, and the record's
    // weights and config, or else the refusal text. GetLoudness throwing for a file without
    // loudness also lands in the refusal branch.
    const auto outcome = [] (auto&& load)
    {
        try
        {
            neural::dspData record;
            auto loaded = load (record);
            return "gain " + std::to_string (loaded->GetLoudness()) + ", rate "
                   + std::to_string (loaded->GetExpectedSampleRate()) + ", output "
                   + testing::PrintToString (run (*loaded, { 1.0f, 0.0f, 0.0f })) + ", weights "
                   + testing::PrintToString (record.weights) + ", config " + record.config.dump();
        }
        catch (const std::exception& error)
        {
            return std::string ("refused: ") + error.what();
        }
    };

    for (const auto& text : cases)
    {
        // One pass over the text, against nlohmann::json::parse followed by the document overload;
        // each gets a fresh record.
        const auto one_pass =
            outcome ([&] (neural::dspData& record) { return neural::get_dsp_from_text (text, record); });
        const auto whole =
            outcome ([&] (neural::dspData& record) { return neural::get_dsp (nlohmann::json::parse (text), record); });
        // Only 160 characters are printed, because the bulk cases run to about 800 kilobytes.
        EXPECT_EQ (one_pass, whole) << text.substr (0, 160);
    }
}
