#include <fmt/format.h>
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/media/dash/mpd.hpp"

namespace nuvex::engine::media {
namespace {

using Failure = std::unexpected<std::string>;
template <typename T>
using Read = std::expected<T, std::string>;

std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The element's children of one local name, in document order.
template <typename Visit>
Read<void> for_each_child(const pugi::xml_node& node, std::string_view name, Visit visit) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || local_name(child) != name) continue;
    if (auto visited = visit(child); !visited) return visited;
  }
  return {};
}

// Reads each child of one local name with `read_one` into `out`; the first failure ends it.
template <typename T, typename ReadOne>
Read<void> read_children(const pugi::xml_node& node, std::string_view name, ReadOne read_one, std::vector<T>& out) {
  return for_each_child(node, name, [&](const pugi::xml_node& child) -> Read<void> {
    auto item = read_one(child);
    if (!item) return Failure(item.error());
    out.push_back(std::move(*item));
    return {};
  });
}

pugi::xml_node first_child(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && local_name(child) == name) return child;
  }
  return {};
}

std::optional<std::string> text_attribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

std::string where(const pugi::xml_node& node, const char* attribute) {
  return fmt::format("{}@{}", local_name(node), attribute);
}

Read<std::optional<std::uint64_t>> u64_attribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  const auto value = text::parse_decimal(text::trim(a.value()));
  if (!value) return Failure(fmt::format("bad number \"{}\" in {}", a.value(), where(node, name)));
  return value;
}

Read<std::optional<std::int64_t>> i64_attribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  const auto value = text::parse_signed_decimal(text::trim(a.value()));
  if (!value) return Failure(fmt::format("bad number \"{}\" in {}", a.value(), where(node, name)));
  return value;
}

// A real number; text that does not read as one gives NaN, for the caller to refuse.
std::optional<double> real_attribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  const std::string_view s = text::trim(a.value());
  double value = std::nan("");
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nan("");
  return value;
}

Read<std::optional<MpdDuration>> duration_attribute(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  const auto value = parse_iso_duration(text::trim(a.value()));
  if (!value) return Failure(fmt::format("bad duration \"{}\" in {}", a.value(), where(node, name)));
  return value;
}

std::optional<std::string> first_base_url(const pugi::xml_node& node) {
  const pugi::xml_node base = first_child(node, "BaseURL");
  if (!base) return std::nullopt;
  return std::string(text::trim(base.child_value()));
}

std::optional<MpdInitialization> initialization(const pugi::xml_node& node) {
  const pugi::xml_node init = first_child(node, "Initialization");
  if (!init) return std::nullopt;
  return MpdInitialization{text_attribute(init, "sourceURL"), text_attribute(init, "range")};
}

Read<std::optional<MpdSegmentTemplate>> segment_template(const pugi::xml_node& parent) {
  const pugi::xml_node node = first_child(parent, "SegmentTemplate");
  if (!node) return std::nullopt;
  MpdSegmentTemplate t;
  t.media = text_attribute(node, "media");
  t.initialization = text_attribute(node, "initialization");
  t.duration = real_attribute(node, "duration");
  t.initialization_element = initialization(node);
  for (const auto& [field, name] : {std::pair{&t.start_number, "startNumber"}, std::pair{&t.end_number, "endNumber"},
                                    std::pair{&t.timescale, "timescale"}}) {
    auto value = u64_attribute(node, name);
    if (!value) return Failure(value.error());
    *field = *value;
  }
  if (const pugi::xml_node timeline = first_child(node, "SegmentTimeline")) {
    t.timeline.emplace();
    auto read = for_each_child(timeline, "S", [&](const pugi::xml_node& s) -> Read<void> {
      auto start = u64_attribute(s, "t");
      auto d = u64_attribute(s, "d");
      auto r = i64_attribute(s, "r");
      if (!start) return Failure(start.error());
      if (!d) return Failure(d.error());
      if (!r) return Failure(r.error());
      if (!*d) return Failure("S without @d");
      t.timeline->push_back({*start, **d, *r});
      return {};
    });
    if (!read) return Failure(read.error());
  }
  return t;
}

std::optional<MpdSegmentList> segment_list(const pugi::xml_node& parent) {
  const pugi::xml_node node = first_child(parent, "SegmentList");
  if (!node) return std::nullopt;
  MpdSegmentList list;
  list.initialization = initialization(node);
  (void)for_each_child(node, "SegmentURL", [&](const pugi::xml_node& u) -> Read<void> {
    list.segment_urls.push_back({text_attribute(u, "media"), text_attribute(u, "mediaRange")});
    return {};
  });
  return list;
}

Read<void> stream_attributes(const pugi::xml_node& node, MpdStreamAttributes& out) {
  auto width = u64_attribute(node, "width");
  if (!width) return Failure(width.error());
  auto height = u64_attribute(node, "height");
  if (!height) return Failure(height.error());
  out.width = *width;
  out.height = *height;
  out.content_type = text_attribute(node, "contentType");
  out.mime_type = text_attribute(node, "mimeType");
  out.codecs = text_attribute(node, "codecs");
  out.base_url = first_base_url(node);
  out.content_protection = static_cast<bool>(first_child(node, "ContentProtection"));
  auto t = segment_template(node);
  if (!t) return Failure(t.error());
  out.segment_template = std::move(*t);
  out.segment_list = segment_list(node);
  return {};
}

Read<MpdRepresentation> representation(const pugi::xml_node& node) {
  MpdRepresentation r;
  if (auto read = stream_attributes(node, r); !read) return Failure(read.error());
  r.id = text_attribute(node, "id");
  auto bandwidth = u64_attribute(node, "bandwidth");
  if (!bandwidth) return Failure(bandwidth.error());
  r.bandwidth = *bandwidth;
  return r;
}

Read<MpdAdaptationSet> adaptation_set(const pugi::xml_node& node) {
  MpdAdaptationSet set;
  if (auto read = stream_attributes(node, set); !read) return Failure(read.error());
  if (auto read = read_children(node, "Representation", representation, set.representations); !read) {
    return Failure(read.error());
  }
  return set;
}

Read<MpdPeriod> period(const pugi::xml_node& node) {
  MpdPeriod p;
  auto duration = duration_attribute(node, "duration");
  if (!duration) return Failure(duration.error());
  p.duration = *duration;
  p.base_url = first_base_url(node);
  auto t = segment_template(node);
  if (!t) return Failure(t.error());
  p.segment_template = std::move(*t);
  p.segment_list = segment_list(node);
  if (auto read = read_children(node, "AdaptationSet", adaptation_set, p.adaptation_sets); !read) {
    return Failure(read.error());
  }
  return p;
}

}  // namespace

std::expected<Mpd, std::string> read_mpd(std::string_view text) {
  pugi::xml_document document;
  // The default options read the predefined entities and character references only; a document
  // type is skipped, never expanded.
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return Failure(fmt::format("{} at offset {}", parsed.description(), parsed.offset));
  const pugi::xml_node root = document.document_element();
  if (local_name(root) != "MPD") return Failure(fmt::format("the root element is {}, not MPD", local_name(root)));
  Mpd mpd;
  mpd.type = text_attribute(root, "type");
  auto duration = duration_attribute(root, "mediaPresentationDuration");
  if (!duration) return Failure(duration.error());
  mpd.media_presentation_duration = *duration;
  mpd.base_url = first_base_url(root);
  if (auto read = read_children(root, "Period", period, mpd.periods); !read) return Failure(read.error());
  return mpd;
}

}  // namespace nuvex::engine::media
