#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace neural
{
// A value the loader reads whole ("config", "version", a metadata number, ...)
// holding more than this is refused: a configuration has a handful of values,
// and a field made of millions of them would cost far more than its text.
constexpr std::size_t MAX_MODEL_FIELD_VALUES = 4096;

// The "weights" array as read from the text: the floats, or the failure that
// converting the whole array would have raised, kept until the loader asks,
// so that errors come in the loader's order.
class ModelWeights
{
public:
    // The float vector GetWeights would give for the same value, or the
    // exception it would throw.
    std::vector<float> take();

    void reset();
    void not_an_array (const char* type_name);
    void add (const nlohmann::json& element);
    void add_container (const char* type_name);

private:
    enum class State
    {
        absent,
        read,
        not_an_array
    };

    State _state = State::absent;
    std::vector<float> _values;
    std::string _wrong_type; // type of the value or first element that is not a number
    bool _outside_float_range = false;
};

// What the loader reads from a model file's text, in one pass: the top-level
// keys it uses but "weights" (an object holding only those, or null when the
// top level is not an object), the three metadata numbers and the weights as
// floats. Nothing else becomes a value, so the cost follows the length of the
// text whatever it holds. Syntax errors throw as nlohmann::json::parse does.
struct ModelText
{
    nlohmann::json document;
    ModelWeights weights;
};

ModelText parse_model_text (std::string_view text);
} // namespace neural
