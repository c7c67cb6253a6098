#pragma once

#include <string>

namespace nuvex::video::tool_json {

// The text the video tool's numbers get where a text is due: the shortest digits that read back
// as `value`, plain from 0.00001 up to (not including) 1e16 ("3.0", "0.000015", "-0.0"), else in
// exponent form with a signed exponent ("1e+16", "2.5e+20", "1.5e-6").
std::string lenient_float_text(double value);

}  // namespace nuvex::video::tool_json
