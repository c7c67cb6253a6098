#include "nuvex-core/hub/quant_label.hpp"

#include <re2/re2.h>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-core/hub/repo_path.hpp"

namespace nuvex::core::hub {

namespace {

// RE2's \d and \s are ASCII only: \p{Nd} is every Unicode decimal digit, and the class below is
// exactly Unicode White_Space (the ASCII controls tab to carriage return, U+0085, and \p{Z}).
#define NUVEX_HUB_WHITE_SPACE "\\t\\n\\x0B\\f\\r\\x{85}\\p{Z}"

const RE2& split_pattern() {
  static const RE2 pattern("(?i)-\\p{Nd}{5}-of-\\p{Nd}{5}$");
  return pattern;
}

const RE2& quant_pattern() {
  static const RE2 pattern(
      "(?i)(?:^|[-_." NUVEX_HUB_WHITE_SPACE "])"
      "((?:UD-)?(?:I?Q[1-8](?:_[0-9A-Z]{1,4}){0,3}|TQ[12]_0|MXFP4(?:_MOE)?|BF16|FP16|F16|FP32|F32|FP8|F8(?:_E4M3)?))"
      "(?:$|[-_." NUVEX_HUB_WHITE_SPACE "])");
  return pattern;
}

#undef NUVEX_HUB_WHITE_SPACE

}  // namespace

std::optional<std::string> match_quant(std::string_view text) {
  re2::StringPiece label;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), quant_pattern(), &label)) return std::nullopt;
  return text::ascii_upper(std::string_view(label.data(), label.size()));
}

std::string_view without_split_suffix(std::string_view text) {
  re2::StringPiece input(text.data(), text.size());
  re2::StringPiece match;
  if (!split_pattern().Match(input, 0, input.size(), RE2::UNANCHORED, &match, 1)) return text;
  return text.substr(0, static_cast<std::size_t>(match.data() - input.data()));
}

std::optional<std::string> gguf_quant_label(std::string_view path) {
  std::string_view name = file_name_of(path);
  if (name.size() >= 5 && (name.ends_with(".gguf") || name.ends_with(".GGUF"))) name.remove_suffix(5);
  if (auto label = match_quant(without_split_suffix(name))) return label;
  if (auto folder = holding_folder_name(path)) return match_quant(*folder);
  return std::nullopt;
}

}  // namespace nuvex::core::hub
