#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "nuvex-base/json/records.hpp"

// Small records that exercise every field kind and every rule of the record codec.
namespace nuvex::json::fixtures {

enum class Theme { system, dark, light };
constexpr auto json_enum(std::type_identity<Theme>) {
  return enumeration<Theme>("Theme", {{Theme::system, "system"}, {Theme::dark, "dark"}, {Theme::light, "light"}});
}

enum class Pick { video, audio };
constexpr auto json_enum(std::type_identity<Pick>) { return enumeration<Pick>("Pick", {{Pick::video, "video"}, {Pick::audio, "audio"}}); }

enum class Solo { only };
constexpr auto json_enum(std::type_identity<Solo>) { return enumeration<Solo>("Solo", {{Solo::only, "only"}}); }

// Default-filled, nested in Prefs.
struct Inner {
  std::uint32_t depth = 2;
  bool on = true;
  friend bool operator==(const Inner&, const Inner&) = default;
};
constexpr auto json_record(std::type_identity<Inner>) {
  return record<Inner>("Inner", field("depth", &Inner::depth), field("on", &Inner::on)).defaulted();
}

// Default-filled, one field of every kind.
struct Prefs {
  bool enabled = true;
  std::uint8_t connections = 8;
  std::uint16_t port = 80;
  std::uint32_t retries = 20;
  std::uint64_t limit = 5242880;
  std::uint64_t index = 0;
  float volume = 0.6f;
  double ratio = 1.5;
  std::string name = "nuvex";
  std::filesystem::path dir = "/tmp";
  UrlText site{"https://example.com/"};
  std::vector<std::string> tags{"a", "b"};
  std::map<std::string, std::string> keys;
  Theme theme = Theme::dark;
  std::optional<std::string> note;
  std::pair<std::string, bool> pair{"x", false};
  Inner inner;
  Value extra;
  std::int32_t offset = -1;
  friend bool operator==(const Prefs&, const Prefs&) = default;
};
constexpr auto json_record(std::type_identity<Prefs>) {
  return record<Prefs>("Prefs", field("enabled", &Prefs::enabled), field("connections", &Prefs::connections),
                       field("port", &Prefs::port), field("retries", &Prefs::retries), field("limit", &Prefs::limit),
                       field<UsizeCodec>("index", &Prefs::index), field("volume", &Prefs::volume), field("ratio", &Prefs::ratio),
                       field("name", &Prefs::name), field("dir", &Prefs::dir), field("site", &Prefs::site), field("tags", &Prefs::tags),
                       field("keys", &Prefs::keys), field("theme", &Prefs::theme), field("note", &Prefs::note),
                       field("pair", &Prefs::pair), field("inner", &Prefs::inner), field("extra", &Prefs::extra),
                       field("offset", &Prefs::offset))
      .defaulted();
}

// Required and optional fields, no record default.
struct Found {
  std::string url;
  std::string fileName;
  std::optional<std::uint64_t> size;
  std::optional<std::string> mime;
  std::string referer;
  std::uint32_t depth = 0;
  friend bool operator==(const Found&, const Found&) = default;
};
constexpr auto json_record(std::type_identity<Found>) {
  return record<Found>("Found", field("url", &Found::url), field("fileName", &Found::fileName), field("size", &Found::size),
                       field("mime", &Found::mime), field("referer", &Found::referer), field("depth", &Found::depth));
}

// One required key: "with 1 element".
struct Single {
  std::string id;
  friend bool operator==(const Single&, const Single&) = default;
};
constexpr auto json_record(std::type_identity<Single>) { return record<Single>("Single", field("id", &Single::id)); }

// An optional field that is left out while absent.
struct Sparse {
  std::optional<std::string> a;
  std::optional<std::uint32_t> b;
  friend bool operator==(const Sparse&, const Sparse&) = default;
};
constexpr auto json_record(std::type_identity<Sparse>) {
  return record<Sparse>("Sparse", field("a", &Sparse::a), field("b", &Sparse::b).omitted_when_absent());
}

// An internally tagged union on "kind".
namespace shape {
struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
struct Circle {
  double radius = 0;
  std::optional<std::string> label;
  friend bool operator==(const Circle&, const Circle&) = default;
};
constexpr auto json_record(std::type_identity<Circle>) {
  return record<Circle>("Circle", field("radius", &Circle::radius), field("label", &Circle::label));
}
}  // namespace shape
struct Shape : std::variant<shape::Empty, shape::Circle> {
  using variant::variant;
};
constexpr auto json_union(std::type_identity<Shape>) {
  return internal_union<Shape>("Shape", "kind", unit_variant<shape::Empty>("empty", "Empty"), record_variant<shape::Circle>("circle", "Circle"));
}

// An adjacently tagged union on "type" and "value".
namespace action {
struct None {
  friend bool operator==(const None&, const None&) = default;
};
struct Sleep {
  friend bool operator==(const Sleep&, const Sleep&) = default;
};
struct Command {
  std::string text;
  friend bool operator==(const Command&, const Command&) = default;
};
struct MaxHeight {
  std::uint32_t height = 0;
  friend bool operator==(const MaxHeight&, const MaxHeight&) = default;
};
struct Move {
  std::string to;
  std::uint32_t speed = 0;
  friend bool operator==(const Move&, const Move&) = default;
};
constexpr auto json_record(std::type_identity<Move>) {
  return record<Move>("Move", field("to", &Move::to), field("speed", &Move::speed));
}
}  // namespace action
struct Action : std::variant<action::None, action::Sleep, action::Command, action::MaxHeight, action::Move> {
  using variant::variant;
};
constexpr auto json_union(std::type_identity<Action>) {
  return adjacent_union<Action>("Action", "type", "value", unit_variant<action::None>("none", "None"),
                                unit_variant<action::Sleep>("sleep", "Sleep"), content_variant("command", "Command", &action::Command::text),
                                content_variant("max_height", "MaxHeight", &action::MaxHeight::height),
                                record_variant<action::Move>("move", "Move"));
}

}  // namespace nuvex::json::fixtures
