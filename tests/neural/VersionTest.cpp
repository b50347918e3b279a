/*
 * Tests the model config version checks. ParseVersion reads the leading number of each dotted
 * component. verify_config_version either accepts silently, accepts with one line on standard
 * error, or throws runtime_error, invalid_argument or out_of_range with an exact message. Each
 * table case names its expected outcome, and the switch routes it either to a standard-error
 * capture or to expect_throws with the matching exception type.
 */
#include "neural/dsp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
enum class Outcome
{
    accepted,
    warned,
    runtime_error,
    invalid_argument,
    out_of_range
};

struct VersionCase
{
    std::string text;
    Outcome outcome;
    std::string message; // exception text, or the line written to standard error
};

// Appended to the refusal of versions below 0.5.0, as the 0.4.9 case shows.
const std::string earliest_hint =
    ". The earliest supported version is 0.5.0. Try either converting the model to a more recent version, or update your version of the plugin.";

template <typename Exception>
void expect_throws (const std::function<void()>& action, const std::string& message, const std::string& label)
{
    // The specific Exception handler comes before std::exception, so a matching type is checked by
    // its message. Any other standard exception fails with its text, and returning normally fails
    // too.
    try
    {
        action();
        ADD_FAILURE() << label << " did not throw";
    }
    catch (const Exception& error)
    {
        EXPECT_EQ (error.what(), message) << label;
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << label << " threw the wrong kind of exception: " << error.what();
    }
}
} // namespace

TEST (Version, ParseIgnoresTextAfterEachNumber)
{
    for (const auto& [text, major, minor, patch] :
         { std::tuple { "0.6.0.1", 0, 6, 0 }, std::tuple { "0.5.1-beta", 0, 5, 1 },
           std::tuple { "12.34.56", 12, 34, 56 } })
    {
        const auto version = neural::ParseVersion (text);
        EXPECT_EQ (version.major, major) << text;
        EXPECT_EQ (version.minor, minor) << text;
        EXPECT_EQ (version.patch, patch) << text;
    }
}

TEST (Version, VerifyAcceptsWarnsOrRefuses)
{
    // 0.7.5 is above the latest full version 0.7.0 but is still accepted with a warning, while
    // 0.8.0 is refused. Two components or a non-digit start are invalid, a leading minus has its
    // own message, and an eleven-digit component is out of range.
    const std::vector<VersionCase> cases {
        { "0.5.0", Outcome::accepted, "" },
        { "0.7.0", Outcome::accepted, "" },
        { "0.6.0.1", Outcome::accepted, "" },
        { "0.5.1-beta", Outcome::accepted, "" },
        { "0.7.5", Outcome::warned,
          "Model config is a partially-supported version 0.7.5. The latest fully-supported version is 0.7.0. Continuing with partial support.\n" },
        { "0.8.0", Outcome::runtime_error,
          "Model config is an unsupported version 0.8.0. The latest fully-supported version is 0.7.0" },
        { "1.0.0", Outcome::runtime_error,
          "Model config is an unsupported version 1.0.0. The latest fully-supported version is 0.7.0" },
        { "0.4.9", Outcome::runtime_error, "Model config is an unsupported version 0.4.9" + earliest_hint },
        { "0.5", Outcome::invalid_argument, "Invalid version string: 0.5" },
        { "x.5.0", Outcome::invalid_argument, "Invalid version string: x.5.0" },
        { "0.-5.0", Outcome::invalid_argument, "Negative version component: 0.-5.0" },
        { "0.99999999999.0", Outcome::out_of_range, "Version string out of range: 0.99999999999.0" },
    };

    for (const auto& c : cases)
    {
        const auto verify = [&]
        {
            neural::verify_config_version (c.text);
        };
        switch (c.outcome)
        {
            case Outcome::accepted:
            case Outcome::warned:
            {
                // Capture starts before the call so the warning line can be compared; accepted
                // cases expect nothing at all on standard error.
                testing::internal::CaptureStderr();
                EXPECT_NO_THROW (verify()) << c.text;
                EXPECT_EQ (testing::internal::GetCapturedStderr(), c.message) << c.text;
                break;
            }
            case Outcome::runtime_error:
                expect_throws<std::runtime_error> (verify, c.message, c.text);
                break;
            case Outcome::invalid_argument:
                expect_throws<std::invalid_argument> (verify, c.message, c.text);
                break;
            case Outcome::out_of_range:
                expect_throws<std::out_of_range> (verify, c.message, c.text);
                break;
        }
    }
}
