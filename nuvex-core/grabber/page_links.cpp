#include "nuvex-core/grabber/page_links.hpp"

#include <optional>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/html_attribute_value.hpp"
#include "nuvex-core/grabber/html_tag_scanner.hpp"

namespace nuvex::core::grabber {
namespace {

// The attribute values the four fixed selector lists pick, gathered in one pass in document
// order and resolved once the base is known.
struct Picked {
  std::optional<std::string> base;   // base[href], the first one
  std::vector<std::string> links;    // a[href], area[href], frame[src], iframe[src]
  std::vector<std::string> media;    // img[src], img[data-src], video[src], audio[src], source[src], embed[src]
  std::vector<std::string> srcsets;  // img[srcset], source[srcset]
};

void add(std::vector<std::string>& to, const HtmlAttribute* attribute) {
  if (attribute != nullptr) to.push_back(decode_attribute_value(attribute->value));
}

void pick(const HtmlTag& tag, bool in_frameset, Picked& out) {
  const std::string& name = tag.name;
  if (name == "a" || name == "area") {
    add(out.links, tag.find("href"));
  } else if (name == "iframe" || (name == "frame" && in_frameset)) {
    // Matched by its src, it gives its href when it has one.
    if (const HtmlAttribute* src = tag.find("src")) {
      const HtmlAttribute* href = tag.find("href");
      add(out.links, href != nullptr ? href : src);
    }
  } else if (name == "img") {
    const HtmlAttribute* src = tag.find("src");
    add(out.media, src != nullptr ? src : tag.find("data-src"));
    add(out.srcsets, tag.find("srcset"));
  } else if (name == "source") {
    add(out.media, tag.find("src"));
    add(out.srcsets, tag.find("srcset"));
  } else if (name == "video" || name == "audio" || name == "embed") {
    add(out.media, tag.find("src"));
  } else if (name == "base" && !out.base) {
    if (const HtmlAttribute* href = tag.find("href")) out.base = decode_attribute_value(href->value);
  }
}

// Every element outside a template's content (which is no part of the document); frames only
// inside a frameset, where the tree builder keeps them.
Picked pick_all(std::string_view html) {
  Picked picked;
  HtmlTagScanner scanner(html);
  std::size_t templates = 0;
  std::size_t framesets = 0;
  while (const HtmlTag* tag = scanner.next()) {
    if (tag->name == "template" || tag->name == "frameset") {
      std::size_t& depth = tag->name == "template" ? templates : framesets;
      if (!tag->end) {
        ++depth;
      } else if (depth > 0) {
        --depth;
      }
      continue;
    }
    if (!tag->end && templates == 0) pick(*tag, framesets > 0, picked);
  }
  return picked;
}

std::optional<url::Url> resolve(std::string_view value, const url::Url& base) {
  auto resolved = url::Url::parse(value, base);
  if (!resolved) return std::nullopt;
  return std::move(*resolved);
}

}  // namespace

PageUrls extract_link_urls(std::string_view html, const url::Url& page, bool include_embedded) {
  const Picked picked = pick_all(html);
  url::Url base = page;
  if (picked.base) {
    if (auto resolved = resolve(*picked.base, page)) base = std::move(*resolved);
  }

  PageUrls out;
  for (const std::string& value : picked.links) {
    auto link = resolve(text::trim(value), base);
    if (!link) continue;
    const std::string& scheme = link->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "ftp") continue;
    link->set_hash("");
    out.links.push_back(std::move(*link));
  }
  if (!include_embedded) return out;

  for (const std::string& value : picked.media) {
    auto media = resolve(text::trim(value), base);
    if (!media) continue;
    if (media->scheme() != "http" && media->scheme() != "https") continue;
    out.media.push_back(std::move(*media));
  }
  for (const std::string& srcset : picked.srcsets) {
    std::string_view rest = srcset;
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = rest.substr(0, comma);
      const auto words = text::split_at_white_space(piece);
      // A candidate's URL is the piece's first word ("photo.jpg 2x").
      if (!words.empty()) {
        if (auto candidate = resolve(words.front(), base)) out.media.push_back(std::move(*candidate));
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return out;
}

PageLinks extract_links(std::string_view html, const url::Url& page, bool include_embedded) {
  PageUrls urls = extract_link_urls(html, page, include_embedded);
  PageLinks out;
  out.links.reserve(urls.links.size());
  for (const url::Url& link : urls.links) out.links.push_back(link.href());
  out.media.reserve(urls.media.size());
  for (const url::Url& media : urls.media) out.media.push_back(media.href());
  return out;
}

}  // namespace nuvex::core::grabber
