#include <gtest/gtest.h>

#include <optional>
#include <string>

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

INSTANTIATE_TEST_SUITE_P(Names, SoftwareRenderer,
                         ::testing::Values(RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                                           RendererCase{"softpipe", true},
                                           RendererCase{"Google SwiftShader", true},
                                           RendererCase{"Microsoft Basic Render Driver", true},
                                           RendererCase{"LLVMPIPE", true},
                                           RendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                                           RendererCase{"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6)", false},
                                           RendererCase{"", false}));

TEST(ViewsDrawInSoftware, WithoutCompositingWhateverTheRenderer) {
  EXPECT_TRUE(views_draw_in_software(false, std::nullopt));
  EXPECT_TRUE(views_draw_in_software(false, std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")));
  EXPECT_TRUE(views_draw_in_software(true, std::string("llvmpipe (LLVM 15.0.6, 256 bits)")));
  EXPECT_FALSE(views_draw_in_software(true, std::string("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")));
  EXPECT_FALSE(views_draw_in_software(true, std::nullopt)) << "an unknown renderer counts as hardware";
}

}  // namespace
}  // namespace nuvex::app::gtk
