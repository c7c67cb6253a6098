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
     {"https://site.test/dir/m.zip", "https://site.test/dir/f.html", "https://site.test/dir/x.html"}, {}},
    {"frame_outside_a_frameset_dropped_iframe_gives_its_href",
     R"(<frame src="lost.html"><iframe src="s.html" href="h.html"></iframe><iframe href="only.html"></iframe>)",
     {"https://site.test/dir/h.html"}, {}},
    {"srcset_after_every_plain_source",
     R"(<img srcset="a.jpg 1x, b.jpg 2x" src="s.jpg"><video src="v.mp4"></video><source srcset="c.jpg,,  d.jpg 3x ,">)",
     {},
     {"https://site.test/dir/s.jpg", "https://site.test/dir/v.mp4", "https://site.test/dir/a.jpg",
      "https://site.test/dir/b.jpg", "https://site.test/dir/c.jpg", "https://site.test/dir/d.jpg"}},
    {"data_src_only_without_src", R"(<img src="a.png" data-src="lazy.png"><img data-src="b.png"><embed src="e.swf">)",
     {}, {"https://site.test/dir/a.png", "https://site.test/dir/b.png", "https://site.test/dir/e.swf"}},
    {"srcset_keeps_any_scheme_and_splits_at_every_comma", R"(<img srcset="data:image/png;base64,AA 1x">)", {},
     {"data:image/png;base64", "https://site.test/dir/AA"}},
    // Each link once, as written, where a browser's tree builder would also reopen the unclosed
    // anchor inside the paragraph; a tag cut off by the end of the page gives nothing.
    {"broken_markup_recovered", R"(<div><a href="x.zip"><p>unclosed<a href='y.zip'><a href="cut.zip")",
     {"https://site.test/dir/x.zip", "https://site.test/dir/y.zip"}, {}},
    {"character_references_in_values",
     R"(<a href="get?a=1&amp;b=2">1</a><a href="get?x=1&copy=2">2</a><a href="&#x2F;r&#47;s&#0;">3</a><a href="caf&eacute">4</a>)",
     {"https://site.test/dir/get?a=1&b=2", "https://site.test/dir/get?x=1&copy=2", "https://site.test/r/s%EF%BF%BD",
      "https://site.test/dir/caf%C3%A9"}, {}},
    {"script_style_comment_and_template_text_is_no_markup",
     "<script>var s = '<a href=\"s1.zip\">';</script><style>a[x='<a href=st.zip>']{}</style>"
     "<!-- <a href=\"c.zip\"> --><textarea><a href=t.zip></textarea><template><a href=tp.zip></template>"
     "<title><a href=ti.zip></title><a href=\"real.zip\">r</a>",
     {"https://site.test/dir/real.zip"}, {}},
    {"script_escaped_section_with_its_own_script_tag",
     "<script><!-- document.write('<script></script>'); <a href=in.zip> --></script><a href=after.zip>",
     {"https://site.test/dir/after.zip"}, {}},
    {"unquoted_repeated_and_odd_attributes",
     "<A HREF=Up.ZIP HREF=second.zip>1</A><a/href=slash.zip><a title=\">\" href='q.zip'><a href = sp.zip/>",
     {"https://site.test/dir/Up.ZIP", "https://site.test/dir/slash.zip", "https://site.test/dir/q.zip",
      "https://site.test/dir/sp.zip/"}, {}},
    {"svg_keeps_its_links_and_its_style_is_markup",
     "<svg><style><a href=svg-style.zip></style><![CDATA[<a href=cdata.zip>]]><a href=\"in-svg.zip\"/></svg>"
     "<style><a href=html-style.zip></style><image src=\"old.png\">",
     {"https://site.test/dir/svg-style.zip", "https://site.test/dir/in-svg.zip"}, {"https://site.test/dir/old.png"}},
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
