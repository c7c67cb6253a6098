// Feeds arbitrary bytes to the record readers. Whatever a record reads from text must write and
// read back to the same record on every road, and read the same through a value tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"

namespace fuzz {
using namespace nuvex::json;

enum class Mode { off, mark, remove };
constexpr auto json_enum(std::type_identity<Mode>) {
  return enumeration<Mode>("Mode", {{Mode::off, "off"}, {Mode::mark, "mark"}, {Mode::remove, "remove"}});
}

struct Http {
  std::string url;
  std::optional<std::string> user;
  friend bool operator==(const Http&, const Http&) = default;
};
constexpr auto json_record(std::type_identity<Http>) {
  return record<Http>("Http", field("url", &Http::url), field("user", &Http::user).or_default());
}
// Two Off values always compare equal, so for a Proxy holding Off the comparison checks only which
// alternative is held.
struct Off {
  friend bool operator==(const Off&, const Off&) = default;
};
// A type of its own in this namespace, so argument-dependent lookup finds json_union for it. A
// default-constructed Proxy holds Off, the first alternative, and == comes from std::variant.
struct Proxy : std::variant<Off, Http> {
  using variant::variant;
};
constexpr auto json_union(std::type_identity<Proxy>) {
  return internal_union<Proxy>("Proxy", "type", unit_variant<Off>("none", "None"), record_variant<Http>("http", "Http"));
}

struct Best {
  friend bool operator==(const Best&, const Best&) = default;
};
struct Height {
  std::uint32_t px = 0;
  friend bool operator==(const Height&, const Height&) = default;
};
struct Pick : std::variant<Best, Height> {
  using variant::variant;
};
constexpr auto json_union(std::type_identity<Pick>) {
  // Height declares no record of its own; the member pointer ties the content under "value" to px.
  return adjacent_union<Pick>("Pick", "type", "value", unit_variant<Best>("best", "Best"), content_variant("max_height", "MaxHeight", &Height::px));
}

// Gathers many field kinds in one record, so a single input can reach them together. Ranges count:
// small takes 255 and refuses 256, and f refuses numbers beyond float's range, so no infinity gets
// in that would be written as null.
struct Doc {
  bool on = false;
  std::uint8_t small = 0;
  std::int32_t signed_ = 0;
  std::uint64_t big = 0;
  float f = 0;
  double d = 0;
  std::string text;
  std::optional<std::string> maybe;
  std::vector<std::pair<std::string, bool>> pairs;
  std::map<std::string, std::string> map;
  Mode mode = Mode::off;
  Proxy proxy;
  Pick pick;
  Value any;
  friend bool operator==(const Doc&, const Doc&) = default;
};
constexpr auto json_record(std::type_identity<Doc>) {
  return record<Doc>("Doc", field("on", &Doc::on), field("small", &Doc::small), field("signed", &Doc::signed_), field("big", &Doc::big),
                     field("f", &Doc::f), field("d", &Doc::d), field("text", &Doc::text), field("maybe", &Doc::maybe),
                     field("pairs", &Doc::pairs), field("map", &Doc::map), field("mode", &Doc::mode), field("proxy", &Doc::proxy),
                     field("pick", &Doc::pick), field("any", &Doc::any))
      .defaulted();
}

// Aborts instead of using assert, so the check also runs in builds with NDEBUG and the fuzzer
// records the input as a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::json;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = read_text<fuzz::Doc>(text);
  if (!doc) return 0;
  // Records are compared, not texts, because one record has several spellings:
  // {"mode":{"mark":null}} reads as Mode::mark but is written as "mark".
  for (Layout layout : {Layout::compact, Layout::pretty}) {
    auto again = read_text<fuzz::Doc>(*write_text(*doc, layout));
    fuzz::check(again.has_value() && *again == *doc);
  }
  auto tree = write_value(*doc);
  auto from_tree = read_value<fuzz::Doc>(*tree);
  fuzz::check(from_tree.has_value() && *from_tree == *doc);
  // Text that does not parse as a tree is passed over; when it does parse, the tree must give the
  // same record as the direct read.
  if (auto parsed = parse(text)) {
    auto via = read_value<fuzz::Doc>(*parsed);
    fuzz::check(via.has_value() && *via == *doc);
  }
  return 0;
}
