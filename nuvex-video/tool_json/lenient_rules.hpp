#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"

// The tolerant rules by which every field of the video tool's info record is read, in their form
// for a parsed value, which they take over. A value of a kind a rule does not take gives absent,
// an empty list or an empty map: these never fail. (field_codecs.hpp puts each rule on both roads
// of the record codec.)
namespace nuvex::video::tool_json {

using HeaderMap = std::map<std::string, std::string>;

// A string unchanged; a number as its decimal text (lenient_float_text for floats); true and
// false as "true" and "false"; null, a list or an object: absent.
std::optional<std::string> lenient_text(json::Value&& v);

// A number's value; a string trimmed of Unicode white space and read by lenient_number_text;
// anything else: absent.
std::optional<double> lenient_number(json::Value&& v);

// A decimal float: optional sign, digits with an optional point and fraction (digits on one side
// at least) and an optional exponent, or inf, infinity, nan in any letter case. The whole text
// must be used, else absent. Beyond a float's range it gives an infinity (or zero).
std::optional<double> lenient_number_text(std::string_view text);

// true and false; a number: whether it is not zero; the strings "true", "True", "yes" and
// "false", "False", "no"; anything else: absent.
std::optional<bool> lenient_flag(json::Value&& v);

// A list's string elements in order (every other element dropped); anything else: empty.
std::vector<std::string> text_list(json::Value&& v);

// An object's members whose value is a string (unchanged) or a number (as lenient_text gives
// it); anything else: empty.
HeaderMap header_map(json::Value&& v);

}  // namespace nuvex::video::tool_json
