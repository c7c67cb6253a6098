/*
 * Checks how a renderer's name is classed as software or hardware, and how that class and the
 * compositing flag together decide whether views draw in software. A table of sample names runs
 * through is_software_renderer. A second test reads the pages' TypeScript source from the source
 * tree and compares its pattern with software_renderer_names(), so a name added on one side alone
 * fails here. No window is opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include "app/gtk/view_drawing.hpp"

namespace nuvex::app::gtk {
namespace {

struct RendererCase {
  const char* renderer;
  bool software;
};

class SoftwareRenderer : public ::testing::TestWithParam<RendererCase> {};

TEST_P(SoftwareRenderer, IsToldByItsName) {
  EXPECT_EQ(is_software_renderer(GetParam().renderer), GetParam().software) << GetParam().renderer;
}

// The names cover the near misses: "LLVMPIPE" needs a match that ignores case, the Radeon name
// contains "LLVM" and still has to count as hardware, and an empty name is hardware too.
INSTANTIATE_TEST_SUITE_P(Names, SoftwareRenderer,
                         ::testing::Values(RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                                           RendererCase{"softpipe", true},
                                           RendererCase{"Google SwiftShader", true},
                                           RendererCase{"Microsoft Basic Render Driver", true},
                                           RendererCase{"LLVMPIPE", true},
                                           RendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                                           RendererCase{"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6)", false},
                                           RendererCase{"", false}));

// The pages tell a software renderer by a pattern of their own (the adapter a browser names);
// both lists name the same rasterisers.
TEST(SoftwareRenderer, NamesTheSameRasterisersAsThePages) {
  std::ifstream file(VANDU_SOURCE_DIR "/app/ui/shell/graphics/level.ts");
  ASSERT_TRUE(file) << "the pages' graphics level is not where it was";
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::smatch found;
  // The capture runs from one slash to the next, so the declaration in level.ts has to keep this
  // form, with no slash inside the pattern.
  ASSERT_TRUE(std::regex_search(text, found, std::regex(R"(const SOFTWARE = /([^/]+)/i;)")));
  std::set<std::string> pages;
  const std::string alternatives = found[1];
  // Splits the pattern at its bars. After the last bar find gives npos, which min turns into the
  // text's length, so the last name is taken as well. For "a|bc": from 0 the bar is at 1 and "a"
  // goes in; from 2 the end is 4 and "bc" goes in; from is then 5, past the size, and the loop
  // stops.
  for (std::size_t from = 0; from <= alternatives.size();) {
    const std::size_t bar = std::min(alternatives.find('|', from), alternatives.size());
    pages.insert(alternatives.substr(from, bar - from));
    from = bar + 1;
  }
  std::set<std::string> here;
  for (std::string_view name : software_renderer_names()) here.emplace(name);
  EXPECT_EQ(here, pages);
}

TEST(ViewsDrawInSoftware, WithoutCompositingWhateverTheRenderer) {
  // With the first argument false the name does not matter; with it true the name alone decides.
  EXPECT_TRUE(views_draw_in_software(false, std::nullopt));
  EXPECT_TRUE(views_draw_in_software(false, std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")));
  EXPECT_TRUE(views_draw_in_software(true, std::string("llvmpipe (LLVM 15.0.6, 256 bits)")));
  EXPECT_FALSE(views_draw_in_software(true, std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")));
  EXPECT_FALSE(views_draw_in_software(true, std::nullopt)) << "an unknown renderer counts as hardware";
}

}  // namespace
}  // namespace nuvex::app::gtk
