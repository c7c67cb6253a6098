#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <optional>

#include "app/gtk/gtk_host.hpp"
#include "support/main_loop.hpp"

namespace nuvex::app::gtk {
namespace {

using testing::spin_until;

// An exit asked for (from a command's thread, say) while the host goes: the work it left on the
// loop holds the application until it has run, and runs without the host.
TEST(GtkHostExit, AnExitLeftOnTheLoopOutlivesTheHostAndLetsTheApplicationGo) {
  gtk_init(nullptr, nullptr);
  std::optional<GtkHost> host(std::in_place, "org.vandu.VanduTestExit");
  gpointer application = host->application();
  g_object_add_weak_pointer(G_OBJECT(application), &application);
  host->exit(3);
  host.reset();
  ASSERT_NE(application, nullptr) << "the application went with the host while the exit still needed it";
  EXPECT_TRUE(spin_until([&] { return application == nullptr; }));
}

}  // namespace
}  // namespace nuvex::app::gtk
