#include "nuvex-core/grabber/page_links.hpp"

#include <gumbo.h>

#include <memory>
#include <optional>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-base/url/url.hpp"

namespace nuvex::core::grabber {
namespace {

// The attribute values the four fixed selector lists pick, gathered in one walk in document
// order and resolved once the base is known.
struct Picked {
  std::optional<std::string> base;   // base[href], the first one
  std::vector<std::string> links;    // a[href], area[href], frame[src], iframe[src]
  std::vector<std::string> media;    // img[src], img[data-src], video[src], audio[src], source[src], embed[src]
  std::vector<std::string> srcsets;  // img[srcset], source[srcset]
};

const char* attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
  return found != nullptr ? found->value : nullptr;
}

void pick(const GumboElement& element, Picked& out) {
  switch (element.tag) {
    case GUMBO_TAG_BASE:
      if (!out.base) {
        if (const char* href = attribute(element, "href")) out.base = href;
      }
      break;
    case GUMBO_TAG_A:
    case GUMBO_TAG_AREA:
      if (const char* href = attribute(element, "href")) out.links.emplace_back(href);
      break;
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_IFRAME:
      if (const char* src = attribute(element, "src")) out.links.emplace_back(src);
      break;
    case GUMBO_TAG_IMG:
      if (const char* src = attribute(element, "src")) {
        out.media.emplace_back(src);
      } else if (const char* lazy = attribute(element, "data-src")) {
        out.media.emplace_back(lazy);
      }
      if (const char* srcset = attribute(element, "srcset")) out.srcsets.emplace_back(srcset);
      break;
    case GUMBO_TAG_SOURCE:
      if (const char* src = attribute(element, "src")) out.media.emplace_back(src);
      if (const char* srcset = attribute(element, "srcset")) out.srcsets.emplace_back(srcset);
      break;
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_EMBED:
      if (const char* src = attribute(element, "src")) out.media.emplace_back(src);
      break;
    default:
      break;
  }
}

// Document order without recursion: a page's nesting depth is the page's to choose.
void walk(const GumboNode* root, Picked& out) {
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_DOCUMENT) {
      children = &node->v.document.children;
    } else if (node->type == GUMBO_NODE_ELEMENT) {  // a template's content is no part of the document
      pick(node->v.element, out);
      children = &node->v.element.children;
    } else {
      continue;
    }
    for (unsigned i = children->length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(children->data[i - 1]));
  }
}

std::optional<url::Url> resolve(std::string_view value, const url::Url& base) {
  auto resolved = url::Url::parse(value, base);
  if (!resolved) return std::nullopt;
  return std::move(*resolved);
}

}  // namespace

PageUrls extract_link_urls(std::string_view html, const url::Url& page, bool include_embedded) {
  Picked picked;
  {
    // No error records: gumbo copies the open elements into each, so a page of unclosed elements
    // would cost memory by the square of its length.
    static const GumboOptions options = [] {
      GumboOptions o = kGumboDefaultOptions;
      o.max_errors = 0;
      return o;
    }();
    std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
        gumbo_parse_with_options(&options, html.data(), html.size()),
        [](GumboOutput* o) { gumbo_destroy_output(&options, o); });
    if (output) walk(output->document, picked);
  }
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
