/*
 * Sorts a torrent source into bytes, a plain link or a magnet link and decides where the extra
 * trackers go. Only a magnet link takes them into its own text, so it carries none beside it.
 */
#include "nuvex-torrent/metainfo/engine_input.hpp"

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::torrent {
namespace {

std::string percent_encoded(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    // Without the cast, a byte above 7F could be negative and index outside kHex. A colon, 3A,
    // becomes "%3A".
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::vector<std::string>> beside(const std::vector<std::string>& trackers) {
  // No list at all is returned instead of an empty one.
  if (trackers.empty()) return std::nullopt;
  return trackers;
}

}  // namespace

bool is_magnet_link(std::string_view text) {
  text = nuvex::text::trim_start(text);
  return text.size() >= 7 && nuvex::text::ascii_iequal(text.substr(0, 7), "magnet:");
}

EngineInput add_trackers_to_magnet(const engine::records::TorrentSource& source,
                                   const std::vector<std::string>& trackers) {
  if (const auto* file = std::get_if<engine::records::torrent_source::File>(&source)) {
    return EngineInput{engine_input::Bytes{file->bytes}, beside(trackers)};
  }
  const auto& link = std::get<engine::records::torrent_source::Url>(source).link;
  if (!is_magnet_link(link)) return EngineInput{engine_input::Link{link}, beside(trackers)};
  std::string out(nuvex::text::trim(link));
  for (const auto& tracker : trackers) {
    std::string encoded = percent_encoded(tracker);
    // The search covers what has been appended so far, so a tracker listed twice is added once.
    // Both the encoded and the raw spelling count as present.
    if (out.find("tr=" + encoded) != std::string::npos || out.find("tr=" + tracker) != std::string::npos) continue;
    // A link without a query gets "?" before its first parameter and "&" from then on.
    out += out.find('?') != std::string::npos ? "&" : "?";
    out += "tr=" + encoded;
  }
  return EngineInput{engine_input::Magnet{std::move(out)}, std::nullopt};
}

}  // namespace nuvex::torrent
