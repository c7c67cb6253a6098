/*
 * Checks that an archive entry's path is reduced to its last part, with trailing slashes ignored.
 */
#include "nuvex-engine/records/archive_entry_name.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace nuvex::engine::records {
namespace {

struct EntryCase {
  std::string_view path;
  std::string_view name;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << '"' << c.path << "\" -> \"" << c.name << '"'; }

class ArchiveEntryName : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ArchiveEntryName, KeepsTheLastPart) { EXPECT_EQ(archive_entry_name(GetParam().path), GetParam().name); }

// Only "/" separates parts, so a backslash stays in the name. A path that is empty or all slashes
// gives an empty name, which callers must expect.
constexpr EntryCase kEntries[] = {
    {"a/b/c.txt", "c.txt"},
    {"dir/sub/", "sub"},
    {"dir/sub///", "sub"},
    {"name", "name"},
    {"/top", "top"},
    {"/", ""},
    {"///", ""},
    {"", ""},
    {"a\\b", "a\\b"},
    {"dir/a\\b.txt", "a\\b.txt"},
};
INSTANTIATE_TEST_SUITE_P(Paths, ArchiveEntryName, ::testing::ValuesIn(kEntries));

}  // namespace
}  // namespace nuvex::engine::records
