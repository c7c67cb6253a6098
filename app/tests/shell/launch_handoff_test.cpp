/*
 * Checks how command line arguments become actions in the shell, from the test of a single
 * argument up to a whole launch. An argument is first judged a link or not, file URLs become plain
 * paths, and what is left goes either to a torrent window or to the capture as an add_url. A
 * second launch takes the same route after its relative paths are resolved against its own folder,
 * and may bring up the main window instead. The launch tests run on fakes that write into one
 * shared call list, so they compare both the calls and their order.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/shell/launch_handoff.hpp"
#include "app/shell/launch_links.hpp"
#include "app/shell/window_kind.hpp"
#include "support/reaction_fakes.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::shell {
namespace {

using nuvex::testing::fixtures::TempDir;
using testing::Calls;

struct LinkRow {
  const char* name;
  std::string argument;
  bool link;
};
// The row's name, for the tests' names.
void PrintTo(const LinkRow& row, std::ostream* out) { *out << row.name; }


class LaunchLinkTest : public ::testing::TestWithParam<LinkRow> {};

TEST_P(LaunchLinkTest, IsALinkOrNot) { EXPECT_EQ(is_launch_link(GetParam().argument), GetParam().link); }

INSTANTIATE_TEST_SUITE_P(
    Links, LaunchLinkTest,
    ::testing::Values(LinkRow{"Empty", "", false}, LinkRow{"MagnetShortest", "magnet:?", true},
                      LinkRow{"MagnetPrefixOnly", "magnet:", true}, LinkRow{"MagnetWord", "magnet", false},
                      LinkRow{"CapitalMagnetWithoutScheme", "MAGNET:?xt=urn:btih:abc", false},
                      LinkRow{"CapitalMagnetWithTracker", "MAGNET:?xt=urn:btih:abc&tr=udp://t:1", true},
                      LinkRow{"Https", "https://example.com/a", true}, LinkRow{"SingleDash", "-x://y", true},
                      LinkRow{"TorrentAnyCase", "X.TORRENT", true}, LinkRow{"SuffixOnly", ".torrent", true},
                      LinkRow{"TooShortForTheSuffix", "torrent", false}, LinkRow{"PlainWord", "hello", false},
                      LinkRow{"Flag", "--background", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FileUrlRow {
  const char* name;
  std::string argument;
  std::optional<std::string> path;
};
// The row's name, for the tests' names.
void PrintTo(const FileUrlRow& row, std::ostream* out) { *out << row.name; }


class FileUrlTest : public ::testing::TestWithParam<FileUrlRow> {};

TEST_P(FileUrlTest, GivesItsPath) { EXPECT_EQ(file_url_to_path(GetParam().argument), GetParam().path); }

// The result is a path of raw bytes: %FF is kept although it is not valid UTF-8. An encoded slash
// or NUL is refused, since the first would add a folder level and the second would cut the path
// short in C calls. The host may be empty or localhost; a host such as server gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileUrlTest,
    ::testing::Values(FileUrlRow{"PercentDecoded", "file:///home/u/a%20b.torrent", "/home/u/a b.torrent"},
                      FileUrlRow{"Localhost", "file://localhost/tmp/x.torrent", "/tmp/x.torrent"},
                      FileUrlRow{"OtherHost", "file://server/share/x.torrent", std::nullopt},
                      FileUrlRow{"BytesKept", "file:///tmp/%C3%A9%FF.torrent", "/tmp/\xc3\xa9\xff.torrent"},
                      FileUrlRow{"EncodedSlash", "file:///tmp/a%2Fb.torrent", std::nullopt},
                      FileUrlRow{"EncodedNul", "file:///tmp/a%00.torrent", std::nullopt},
                      FileUrlRow{"CapitalScheme", "FILE:///tmp/x.torrent", std::nullopt},
                      FileUrlRow{"SchemeOnlyIsTheRoot", "file://", "/"}, FileUrlRow{"TooShort", "file:/", std::nullopt},
                      FileUrlRow{"NotAFileUrl", "https://example.com/x.torrent", std::nullopt},
                      FileUrlRow{"QueryDropped", "file:///tmp/x.torrent?y#z", "/tmp/x.torrent"},
                      FileUrlRow{"BadHost", "file://a b/x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CollectLaunchLinks, KeepsOrderDropsFlagsAndConvertsFileUrls) {
  // The first entry is the program's own path and is skipped, which the second check proves with a
  // link in that place. The --x= entry contains :// but starts with two dashes, so it counts as a
  // flag and is dropped.
  const std::vector<std::string> args{"/usr/bin/vandu", "https://a.example/1", "--x=https://b.example/",
                                      "", "-x://y", "plain", "file:///tmp/a%20b.torrent", "magnet:?xt=1"};
  EXPECT_EQ(collect_launch_links(args),
            (std::vector<std::string>{"https://a.example/1", "-x://y", "/tmp/a b.torrent", "magnet:?xt=1"}));
  EXPECT_TRUE(collect_launch_links(std::vector<std::string>{"https://program/path/is/never/a/link"}).empty());
}

// One launch against fakes. The member order matters: calls is built before the two fakes that
// take it, and those before the targets that point at them.
struct Launch {
  Calls calls;
  testing::FakeShellCore core{calls};
  testing::FakeWindows windows{calls};
  LaunchTargets targets{&core, &windows};
  TempDir dir = TempDir::create("launch").value();

  // The temporary stream closes at the end of its statement, so the content is written out before
  // the path is used. Whether the file exists decides the route: a .torrent path with no file
  // behind it goes to the capture.
  std::string touch(const std::string& name) {
    auto path = dir.path() / name;
    std::ofstream(path) << "d8:announce0:e";
    return path.string();
  }
  // Clears the list first, so the result holds this launch's calls and nothing from the one
  // before. A program name goes in front because the first argument is skipped.
  Calls handle(std::vector<std::string> args) {
    calls.clear();
    args.insert(args.begin(), "vandu");
    handle_launch_args(targets, args);
    return calls;
  }
  Calls second(std::vector<std::string> args, std::string cwd = "/") {
    calls.clear();
    args.insert(args.begin(), "vandu");
    on_second_instance(targets, args, cwd);
    return calls;
  }
};

TEST(HandleLaunchArgs, TorrentsOpenTheirWindowOtherLinksGoToTheCapture) {
  Launch l;
  const std::string upper = l.touch("X.TORRENT");
  const std::string missing = (l.dir.path() / "missing.torrent").string();
  EXPECT_EQ(l.handle({"magnet:?xt=urn:btih:1"}), (Calls{"open torrent-" + hex_text("magnet:?xt=urn:btih:1")}));
  // No lower-case magnet: and no ://, so this is not a link and nothing is called. With a tracker
  // added, below, it is a link but still not taken as a torrent, and goes to the capture.
  EXPECT_EQ(l.handle({"MAGNET:?xt=urn:btih:1"}), Calls{});
  EXPECT_EQ(l.handle({"MAGNET:?xt=urn:btih:1&tr=udp://t:1"}), (Calls{"add_url manual MAGNET:?xt=urn:btih:1&tr=udp://t:1"}));
  EXPECT_EQ(l.handle({upper}), (Calls{"open torrent-" + hex_text(upper)}));
  EXPECT_EQ(l.handle({missing}), (Calls{"add_url manual " + missing}));
  EXPECT_EQ(l.handle({"--x=https://a.example/"}), Calls{});
  EXPECT_EQ(l.handle({"-x://y"}), (Calls{"add_url manual -x://y"}));
  const std::string spaced = l.touch("a b.torrent");
  EXPECT_EQ(l.handle({"file://" + l.dir.path().string() + "/a%20b.torrent"}), (Calls{"open torrent-" + hex_text(spaced)}));
  EXPECT_EQ(l.handle({"https://a.example/1", "magnet:?xt=2"}),
            (Calls{"add_url manual https://a.example/1", "open torrent-" + hex_text("magnet:?xt=2")}));
  // A torrent window that fails to open still shows up in the list, as the attempt is recorded,
  // and it must not stop the links after it.
  l.windows.failing_kinds = {"torrent"};
  EXPECT_EQ(l.handle({"magnet:?xt=3", "https://a.example/2"}),
            (Calls{"open torrent-" + hex_text("magnet:?xt=3"), "add_url manual https://a.example/2"}));
}

TEST(OnSecondInstance, BringsUpTheMainWindowOnlyWithoutLinksAndBackground) {
  Launch l;
  EXPECT_EQ(l.second({}), (Calls{"show_main"}));
  EXPECT_EQ(l.second({"--background"}), Calls{});
  // This flag does not hold the main window back as --background does. The same goes for plain
  // words below: it is no link, so the launch counts as a bare one.
  EXPECT_EQ(l.second({"--minimized"}), (Calls{"show_main"}));
  EXPECT_EQ(l.second({"--background", "https://a.example/x"}), (Calls{"add_url manual https://a.example/x"}));
  EXPECT_EQ(l.second({"https://a.example/x"}), (Calls{"add_url manual https://a.example/x"}));
  EXPECT_EQ(l.second({"plain words"}), (Calls{"show_main"}));
}

// A relative path names a file in the folder the second launch was typed in, not the first's.
TEST(OnSecondInstance, RelativePathsAreTheSecondLaunchsOwn) {
  Launch l;
  const std::string torrent = l.touch("x.torrent");
  EXPECT_EQ(l.second({"x.torrent"}, l.dir.path().string()), (Calls{"open torrent-" + hex_text(torrent)}));
  EXPECT_EQ(l.second({"./x.torrent"}, l.dir.path().string()), (Calls{"open torrent-" + hex_text(torrent)}));
  EXPECT_EQ(l.second({"other.torrent"}, l.dir.path().string()),
            (Calls{"add_url manual " + (l.dir.path() / "other.torrent").string()}));
  // Without a folder there is nothing to resolve against: the name stays as typed and goes to the
  // capture.
  EXPECT_EQ(l.second({"x.torrent"}, ""), (Calls{"add_url manual x.torrent"}));
}

TEST(ResolveSecondLaunchArgs, LeavesAddressesFlagsAndAbsolutePaths) {
  const std::vector<std::string> args{"vandu", "", "--background", "https://a/b", "magnet:?x", "/abs.torrent",
                                      "rel/y.torrent", "-z.torrent"};
  // Two arguments change. The one with a single dash is among them, because it is read as a file
  // name and not as a flag.
  EXPECT_EQ(resolve_second_launch_args(args, "/home/u"),
            (std::vector<std::string>{"vandu", "", "--background", "https://a/b", "magnet:?x", "/abs.torrent",
                                      "/home/u/rel/y.torrent", "/home/u/-z.torrent"}));
  // A folder that is not absolute cannot anchor a path, so the arguments come back unchanged.
  EXPECT_EQ(resolve_second_launch_args(args, "relative"), args);
}

}  // namespace
}  // namespace nuvex::app::shell
