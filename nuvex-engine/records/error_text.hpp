#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::records {

// The one-line English text of an error, without a final full stop: what log records and errors
// carried on as text show ("server responded with HTTP 404").
std::string short_text(const records::EngineError& error);

// The user-facing explanation of an error: whole sentences ending in a full stop, shown as a
// download's error.
std::string error_explanation(const records::EngineError& error);

}  // namespace nuvex::engine::records

// `fmt::format("{}", error)` writes the short text.
template <>
struct fmt::formatter<nuvex::engine::records::EngineError> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const nuvex::engine::records::EngineError& error, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(nuvex::engine::records::short_text(error), ctx);
  }
};
