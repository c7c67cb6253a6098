#include "nuvex-core/manager/capture/video_decision.hpp"

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::manager::capture {

VideoEntry VideoEntryIn::into_entry() const {
  if (const std::string* address = std::get_if<std::string>(this)) return VideoEntry{*address, std::nullopt, std::nullopt};
  VideoEntry entry = std::get<VideoEntry>(*this);
  if (entry.title && text::trim(*entry.title).empty()) entry.title.reset();
  return entry;
}

}  // namespace nuvex::core::manager::capture

namespace nuvex::json {

namespace {
using core::manager::capture::VideoEntry;
using core::manager::capture::VideoEntryIn;
constexpr const char* kNoVariant = "data did not match any variant of untagged enum VideoEntryIn";
}  // namespace

Status Codec<VideoEntryIn>::read(Input& in, VideoEntryIn& out) {
  auto token = in.peek();
  if (!token) return std::unexpected(token.error());
  if (*token == Token::string) {
    auto text = in.string();
    if (!text) return std::unexpected(text.error());
    out = VideoEntryIn(std::move(*text));
    return {};
  }
  // The value is held whole, then tried as the object form; what fails there is no variant.
  auto held = in.tree();
  if (!held) return std::unexpected(held.error());
  auto entry = read_value<VideoEntry>(*held);
  if (!entry) return std::unexpected(in.error(kNoVariant));
  out = VideoEntryIn(std::move(*entry));
  return {};
}

Status Codec<VideoEntryIn>::write(Output& out, const VideoEntryIn& v) {
  if (const std::string* address = std::get_if<std::string>(&v)) return Codec<std::string>::write(out, *address);
  return Codec<VideoEntry>::write(out, std::get<VideoEntry>(v));
}

shape::Shape Codec<VideoEntryIn>::shape(shape::Catalog& c) {
  if (auto slot = c.enter("VideoEntryIn", &shape::detail::type_id<VideoEntryIn>)) {
    shape::UnionShape u{"VideoEntryIn", Tagging::untagged, {}, {}, {}};
    u.variants.push_back(shape::VariantShape{"address", shape::VariantForm::content, shape::detail::leaf(shape::Kind::string)});
    u.variants.push_back(shape::VariantShape{"entry", shape::VariantForm::record, shape::describe<VideoEntry>(c)});
    c.fill(*slot, std::move(u));
  }
  return shape::detail::named("VideoEntryIn");
}

}  // namespace nuvex::json
