#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/url/url.hpp"
#include "nuvex-core/grabber/page_links.hpp"

namespace nuvex::core::grabber {
namespace {

using Texts = std::vector<std::string>;

PageLinks links_of(const std::string& html, bool embedded = true, const std::string& page = "https://site.test/dir/page.html") {
  return extract_links(html, *url::Url::parse(page), embedded);
}

struct LinkCase {
  const char* name;
  std::string html;
  Texts links;
  Texts media;
};

class ExtractLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ExtractLinks, GivesLinksAndMediaInDocumentOrder) {
  const LinkCase& c = GetParam();
  const PageLinks got = links_of(c.html);
  EXPECT_EQ(got.links, c.links);
  EXPECT_EQ(got.media, c.media);
}

const LinkCase kLinkCases[] = {
    {"base_on_another_host", R"(<base href="https://cdn.test/files/"><a href="a.zip">a</a>)",
     {"https://cdn.test/files/a.zip"}, {}},
    {"second_base_ignored", R"(<base href="https://cdn.test/x/"><base href="https://other.test/"><a href="a">a</a>)",
     {"https://cdn.test/x/a"}, {}},
    {"unresolvable_base_keeps_page", R"(<base href="http://[::1"><a href="a.zip">a</a>)",
     {"https://site.test/dir/a.zip"}, {}},
    {"base_without_href_skipped", R"(<base target="_top"><base href="/root/"><a href="a">a</a>)",
     {"https://site.test/root/a"}, {}},
    {"empty_href_is_the_base", R"(<a href="">self</a><a href="#top">top</a>)",
     {"https://site.test/dir/page.html", "https://site.test/dir/page.html"}, {}},
    {"schemes_dropped_ftp_kept",
     R"x(<a href="mailto:a@b.test">m</a><a href="javascript:void(0)">j</a><a href="tel:123">t</a>)x"
     R"(<a href="data:text/plain,x">d</a><a href="ftp://files.test/f.iso">f</a><img src="ftp://files.test/i.png">)",
     {"ftp://files.test/f.iso"}, {}},
    {"fragments_dropped_on_links_kept_on_media",
     R"(<a href="page.html#top">1</a><a href="page.html#end">2</a><img src="i.png#top"><img src="i.png#end">)",
     {"https://site.test/dir/page.html", "https://site.test/dir/page.html"},
     {"https://site.test/dir/i.png#top", "https://site.test/dir/i.png#end"}},
    {"frames_areas_and_trimmed_values",
     "<map><area href=\" m.zip \"></map><iframe src=\"\tf.html\n\"></iframe><frameset><frame src=\"x.html\"></frameset>",
     {"https://site.test/dir/m.zip", "https://site.test/dir/f.html"}, {}},
    {"srcset_after_every_plain_source",
     R"(<img srcset="a.jpg 1x, b.jpg 2x" src="s.jpg"><video src="v.mp4"></video><source srcset="c.jpg,,  d.jpg 3x ,">)",
     {},
     {"https://site.test/dir/s.jpg", "https://site.test/dir/v.mp4", "https://site.test/dir/a.jpg",
      "https://site.test/dir/b.jpg", "https://site.test/dir/c.jpg", "https://site.test/dir/d.jpg"}},
    {"data_src_only_without_src", R"(<img src="a.png" data-src="lazy.png"><img data-src="b.png"><embed src="e.swf">)",
     {}, {"https://site.test/dir/a.png", "https://site.test/dir/b.png", "https://site.test/dir/e.swf"}},
    {"srcset_keeps_any_scheme_and_splits_at_every_comma", R"(<img srcset="data:image/png;base64,AA 1x">)", {},
     {"data:image/png;base64", "https://site.test/dir/AA"}},
    // The parser reopens the unclosed anchor inside the paragraph, as browsers do: both copies count.
    {"broken_markup_recovered", R"(<div><a href="x.zip"><p>unclosed<a href='y.zip'>)",
     {"https://site.test/dir/x.zip", "https://site.test/dir/x.zip", "https://site.test/dir/y.zip"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Pages, ExtractLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractLinksEmbedded, OffGivesNoMediaEvenWithImagesAndSrcset) {
  const PageLinks got = links_of(R"(<a href="a.zip">a</a><img src="i.png" srcset="j.png 2x">)", false);
  EXPECT_EQ(got.links, Texts{"https://site.test/dir/a.zip"});
  EXPECT_TRUE(got.media.empty());
}

TEST(ExtractLinksDepth, DeepNestingDoesNotExhaustTheStack) {
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<div>";
  html += R"(<a href="deep.zip">d</a>)";
  EXPECT_EQ(links_of(html).links, Texts{"https://site.test/dir/deep.zip"});
}

}  // namespace
}  // namespace nuvex::core::grabber
