/*
 * Checks how a dropped `text/uri-list` becomes local paths and how a drop step becomes the JSON
 * text for the page. The list cases run through one parameterized test that compares whole
 * vectors, so a wrong order or an extra path fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "app/gtk/file_drop.hpp"

// A `text/uri-list` from another program read as the local paths it names.
namespace nuvex::app::gtk {
namespace {

// `name` becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct UriListCase {
  const char* name;
  std::string list;
  std::vector<std::string> paths;
};

// GLib owns the returned text; the std::string is a copy.
std::string this_host() { return g_get_host_name(); }

class UriListPaths : public ::testing::TestWithParam<UriListCase> {};

TEST_P(UriListPaths, KeepsTheLocalFilesInOrder) {
  EXPECT_EQ(local_paths_of_uri_list(GetParam().list), GetParam().paths);
}

// Entries that give no path sit beside a good one where it matters that the rest survives: in
// "EscapedNulOrSlash" the lines with %00 and %2F are dropped and /tmp/ok is still returned. A
// `file` address with a host counts only for localhost or this machine's own name, and a bare path
// such as /tmp/d.wav is not taken as an address.
INSTANTIATE_TEST_SUITE_P(
    Lists, UriListPaths,
    ::testing::Values(
        UriListCase{"Empty", "", {}},
        UriListCase{"OnlyLineEnds", "\r\n\r\n", {}},
        UriListCase{"OneFileCrlf", "file:///tmp/a.mp4\r\n", {"/tmp/a.mp4"}},
        UriListCase{"LfAndNoLastLineEnd", "file:///tmp/a.mp4\nfile:///tmp/b.png", {"/tmp/a.mp4", "/tmp/b.png"}},
        UriListCase{"EscapedSpace", "file:///home/me/My%20Clip.mkv\r\n", {"/home/me/My Clip.mkv"}},
        UriListCase{"EscapedUtf8", "file:///tmp/Gr%C3%BC%C3%9Fe%20%E6%97%A5%E6%9C%AC.jpg\r\n", {"/tmp/Grüße 日本.jpg"}},
        UriListCase{"CommentLines", "# from a file manager\r\nfile:///tmp/a.mp4\r\n#file:///tmp/b.mp4\r\n", {"/tmp/a.mp4"}},
        UriListCase{"OtherSchemes",
                    "https://example.test/a.mp4\r\nsmb://nas/share/b.mp4\r\nfile:///tmp/c.wav\r\n/tmp/d.wav\r\n",
                    {"/tmp/c.wav"}},
        UriListCase{"RemoteHost", "file://nas.example/share/a.mp4\r\nfile:///tmp/b.mp4\r\n", {"/tmp/b.mp4"}},
        UriListCase{"LocalHosts", "file://localhost/tmp/a.mp4\r\nfile://" + this_host() + "/tmp/b.mp4\r\n",
                    {"/tmp/a.mp4", "/tmp/b.mp4"}},
        UriListCase{"EscapedNulOrSlash", "file:///tmp/a%00b\r\nfile:///tmp/a%2Fb\r\nfile:///tmp/ok\r\n", {"/tmp/ok"}},
        UriListCase{"NotUtf8", "file:///tmp/%FF%FE.bin\r\nfile:///tmp/ok\r\n", {"/tmp/ok"}},
        UriListCase{"SpacesAroundALine", "  file:///tmp/a.mp4 \r\n", {"/tmp/a.mp4"}}),
    [](const ::testing::TestParamInfo<UriListCase>& info) { return std::string(info.param.name); });

TEST(FileDropPayload, NamesTheStepAndCarriesTheDroppedPathsAsJsonText) {
  EXPECT_EQ(file_drop_payload("enter"), R"({"type":"enter"})");
  EXPECT_EQ(file_drop_payload("leave"), R"({"type":"leave"})");
  // Quotes and backslashes in a path must come out escaped: the C++ text c\\d is the path c\d, and
  // the raw string expects it as c\\d in the JSON.
  EXPECT_EQ(file_drop_payload("drop", {"/tmp/a \"b\".mp4", "/tmp/c\\d"}),
            R"({"type":"drop","paths":["/tmp/a \"b\".mp4","/tmp/c\\d"]})");
}

}  // namespace
}  // namespace nuvex::app::gtk
