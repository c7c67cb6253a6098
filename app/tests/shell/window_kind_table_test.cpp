// The window kind table: the main window's row, and the facts that hang together across rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "app/shell/window_kind.hpp"
#include "app/shell/window_kind_table.hpp"
#include "app/shell/window_kinds.hpp"

namespace nuvex::app::shell {
namespace {

TEST(WindowKindTable, TheMainWindowIsTheFirstRow) {
  const WindowKindRow& main = kWindowKinds.front();
  // Compares addresses, so the lookup must return the table's own row and not an equal copy.
  EXPECT_EQ(&main, find_window_kind("main"));
  EXPECT_EQ(main.title, "VANDU");
  EXPECT_EQ(main.width, 1200);
  EXPECT_EQ(main.height, 760);
  EXPECT_TRUE(main.tracked);
  EXPECT_FALSE(main.takes_id);
  EXPECT_FALSE(main.floating);
  EXPECT_EQ(main.route, RouteArgument::none);
}

// The shell's helper functions and the table must give the same answer for each row, so that a new
// kind cannot be added to one and forgotten in the other.
TEST(WindowKindTable, EachKindOnceAndTheRowsAgreeWithTheShellsQuestions) {
  std::set<std::string_view> seen;
  for (const WindowKindRow& row : kWindowKinds) {
    SCOPED_TRACE(std::string(row.kind));
    EXPECT_TRUE(seen.insert(row.kind).second);
    EXPECT_TRUE(check_window_kind(row.kind));
    EXPECT_EQ(is_floating_kind(row.kind), row.floating);
    EXPECT_EQ(is_tracked_window_kind(row.kind), row.tracked);
    const std::string label = std::string(row.kind) + "-1";
    // The id is cut off only for kinds that take one: "details-1" gives "details", while "pulse-1"
    // stays whole.
    EXPECT_EQ(window_label_kind(label), row.takes_id ? std::string(row.kind) : label);
    // A floating window is never kept; a route that carries something names a window with an id.
    EXPECT_FALSE(row.floating && row.tracked);
    EXPECT_TRUE(row.route == RouteArgument::none || row.takes_id);
  }
  // The lookup gives null for an unknown name, unlike the look lookup, which falls back to a
  // default row. Case matters.
  EXPECT_EQ(find_window_kind(""), nullptr);
  EXPECT_EQ(find_window_kind("Mini"), nullptr);
}

// The names are fixed text and some differ from the enumerators, as "sourceOrEmpty" does, so a
// renamed enumerator must not change them.
TEST(WindowKindTable, EachRouteArgumentHasItsPageName) {
  EXPECT_EQ(route_argument_name(RouteArgument::none), "none");
  EXPECT_EQ(route_argument_name(RouteArgument::id), "id");
  EXPECT_EQ(route_argument_name(RouteArgument::source), "source");
  EXPECT_EQ(route_argument_name(RouteArgument::source_or_empty), "sourceOrEmpty");
  EXPECT_EQ(route_argument_name(RouteArgument::tools_request), "toolsRequest");
}

}  // namespace
}  // namespace nuvex::app::shell
