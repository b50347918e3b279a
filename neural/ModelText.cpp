/*
 * Reads a model file in one SAX pass. It builds values only for the top-level fields the loader
 * reads whole and for the three metadata numbers, while the weights stream straight into
 * ModelWeights as floats. A stack of frames, one per open object or array, records what that
 * container is for and the key last seen in it. From the innermost frame and that key, next_slot
 * says where the next value goes. ModelWeights records the first problem and raises it only from
 * take, and a running count caps how many values a kept field may hold.
 */
#include "neural/ModelText.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace neural
{
namespace
{
using json = nlohmann::json;

bool is_read_whole (const std::string& key)
{
    return key == "version" || key == "architecture" || key == "config" || key == "sample_rate";
}

bool is_metadata_number (const std::string& key)
{
    return key == "loudness" || key == "input_level_dbu" || key == "output_level_dbu";
}

json::type_error wrong_type (const std::string& expected, const std::string& type_name)
{
    return json::type_error::create (302, "type must be " + expected + ", but is " + type_name, nullptr);
}

// A SAX handler for nlohmann::json::sax_parse. Each open object or array is
// a frame saying what its contents are for; each value goes where its
// parent's frame puts it, or nowhere.
class Reader
{
public:
    explicit Reader (ModelText& target) : _out (target) {}

    bool null() { return scalar (nullptr); }
    bool boolean (bool value) { return scalar (value); }
    bool number_integer (json::number_integer_t value) { return scalar (value); }
    bool number_unsigned (json::number_unsigned_t value) { return scalar (value); }
    bool number_float (json::number_float_t value, const std::string&) { return scalar (value); }
    bool string (std::string& value) { return scalar (std::move (value)); }
    bool binary (json::binary_t& value) { return scalar (json::binary (std::move (value))); }

    bool start_object (std::size_t) { return open (json::value_t::object); }
    bool start_array (std::size_t) { return open (json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Only the innermost container's last key matters: next_slot reads it when the value after the
    // key arrives.
    bool key (std::string& name)
    {
        _frames.back().key = std::move (name);
        return true;
    }

    template <typename Exception>
    bool parse_error (std::size_t, const std::string&, const Exception& error)
    {
        // Syntax errors leave by the parser's own exception, as they would from
        // nlohmann::json::parse.
        throw error;
    }

private:
    enum class Role
    {
        root, // the whole document
        top, // the top-level object
        weights, // the value of "weights", or inside the weights array
        metadata, // the value of "metadata", or inside the metadata object
        kept, // part of a value the loader reads whole
        skipped
    };

    struct Frame
    {
        Role role;
        json* container = nullptr; // for top, metadata and kept frames
        std::string key {};
    };

    // Where the next value goes.
    struct Slot
    {
        Role role;
        json* value = nullptr; // for metadata and kept slots
        bool is_weight_element = false;
    };

    Slot next_slot()
    {
        // No open container: the value is the document itself.
        if (_frames.empty())
            return { Role::root };

        auto& parent = _frames.back();
        switch (parent.role)
        {
            case Role::top:
                if (parent.key == "weights")
                    return { Role::weights };
                if (parent.key == "metadata")
                    return { Role::metadata, &(*parent.container)["metadata"] };
                if (is_read_whole (parent.key))
                    return start_kept_field (parent.key, (*parent.container)[parent.key]);
                return { Role::skipped };
            case Role::metadata:
                if (is_metadata_number (parent.key))
                    return start_kept_field (parent.key, (*parent.container)[parent.key]);
                return { Role::skipped };
            case Role::kept:
                // Every value inside a kept field counts: config {"a": [1, 2]} counts the object,
                // the array and both numbers, 4 in all.
                count_kept_value();
                if (parent.container->is_array())
                {
                    // An array element gets a null placeholder, which the value then fills.
                    parent.container->push_back (nullptr);
                    return { Role::kept, &parent.container->back() };
                }
                return { Role::kept, &(*parent.container)[parent.key] };
            case Role::weights:
                return { Role::weights, nullptr, true };
            // Anything inside a skipped container is dropped, whatever its key.
            case Role::root:
            case Role::skipped:
                break;
        }
        return { Role::skipped };
    }

    Slot start_kept_field (const std::string& name, json& value)
    {
        _kept_field = name;
        _kept_values = 0;
        count_kept_value();
        return { Role::kept, &value };
    }

    void count_kept_value()
    {
        if (++_kept_values > MAX_MODEL_FIELD_VALUES)
            throw std::runtime_error ("Model file's \"" + _kept_field + "\" holds more than "
                                      + std::to_string (MAX_MODEL_FIELD_VALUES)
                                      + " values, the limit for a model file.");
    }

    bool scalar (json value)
    {
        const auto slot = next_slot();
        if (slot.role == Role::weights)
        {
            // An element goes into the float list. A scalar given as the "weights" value itself
            // restarts the weights and marks them as not an array, so a later "weights" key
            // replaces an earlier one.
            if (slot.is_weight_element)
                _out.weights.add (value);
            else
            {
                _out.weights.reset();
                _out.weights.not_an_array (value.type_name());
            }
        }
        else if (slot.value != nullptr)
            *slot.value = std::move (value);
        return true;
    }

    bool open (json::value_t type)
    {
        const auto slot = next_slot();
        const auto is_object = type == json::value_t::object;
        switch (slot.role)
        {
            case Role::root:
                // A document that is not an object leaves document null and the weights absent.
                if (! is_object)
                    break;
                _out.document = json::object();
                _frames.push_back ({ Role::top, &_out.document });
                return true;
            case Role::weights:
                // A nested container in the weights array is recorded as a non-number element, and
                // its contents are skipped.
                if (slot.is_weight_element)
                    _out.weights.add_container (is_object ? "object" : "array");
                else
                {
                    _out.weights.reset();
                    if (! is_object)
                    {
                        _frames.push_back ({ Role::weights });
                        return true;
                    }
                    // An object given as the weights is a type error, and its contents are
                    // skipped.
                    _out.weights.not_an_array ("object");
                }
                break;
            case Role::metadata:
                // Only an object holds metadata; an array stands in for
                // itself, empty, since nothing in it is read.
                *slot.value = json (type);
                if (! is_object)
                    break;
                _frames.push_back ({ Role::metadata, slot.value });
                return true;
            case Role::kept:
                *slot.value = json (type);
                _frames.push_back ({ Role::kept, slot.value });
                return true;
            case Role::top:
            case Role::skipped:
                break;
        }
        // Every open pushes exactly one frame, skipped or not, so close can always pop one.
        _frames.push_back ({ Role::skipped });
        return true;
    }

    bool close()
    {
        _frames.pop_back();
        return true;
    }

    ModelText& _out;
    std::vector<Frame> _frames;
    std::string _kept_field;
    std::size_t _kept_values = 0;
};
} // namespace

std::vector<float> ModelWeights::take()
{
    // Errors come in the order a whole-array conversion would find them: no weights, not an array,
    // a non-number element, then an out-of-range float.
    switch (_state)
    {
        case State::absent:
            throw std::runtime_error ("Corrupted model file is missing weights.");
        case State::not_an_array:
            throw wrong_type ("array", _wrong_type);
        case State::read:
            break;
    }
    if (! _wrong_type.empty())
        throw wrong_type ("number", _wrong_type);
    // A number beyond float range would become an infinity, and the model's
    // output would poison every later stage: the file is corrupt.
    if (_outside_float_range)
        throw std::out_of_range ("Corrupted model file has a weight outside the float range.");
    return std::move (_values);
}

void ModelWeights::reset()
{
    *this = ModelWeights();
    _state = State::read;
}

void ModelWeights::not_an_array (const char* type_name)
{
    _state = State::not_an_array;
    _wrong_type = type_name;
}

void ModelWeights::add (const nlohmann::json& element)
{
    // Once an element has failed, later ones are ignored, so the reported type is that of the
    // first bad one.
    if (! _wrong_type.empty())
        return;
    if (! element.is_number() && ! element.is_boolean())
    {
        _wrong_type = element.type_name();
        return;
    }
    // Only floating-point literals are checked: 1e39 exceeds the float maximum and is flagged,
    // while integer literals are converted without the check.
    if (element.is_number_float() && ! (std::abs (element.get<double>()) <= double (std::numeric_limits<float>::max())))
        _outside_float_range = true;
    _values.push_back (element.get<float>());
}

void ModelWeights::add_container (const char* type_name)
{
    if (_wrong_type.empty())
        _wrong_type = type_name;
}

ModelText parse_model_text (std::string_view text)
{
    ModelText result;
    Reader reader (result);
    nlohmann::json::sax_parse (text.begin(), text.end(), &reader);
    return result;
}
} // namespace neural
