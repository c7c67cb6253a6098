#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nuvex-core/antivirus/scan_file.hpp"
#include "nuvex-core/antivirus/scan_verdict.hpp"
#include "nuvex-core/antivirus/scanner_command.hpp"
#include "nuvex-core/antivirus/should_scan.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::antivirus {
namespace {

using settings::AntivirusKind;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;
using Args = std::vector<std::string>;

settings::Antivirus scanning(std::vector<std::string> extensions) {
  settings::Antivirus av;
  av.enabled = true;
  av.extensions = std::move(extensions);
  return av;
}

TEST(ShouldScan, TheExtensionListDecides) {
  struct Case {
    std::vector<std::string> extensions;
    const char* file;
    bool scanned;
  };
  const std::vector<Case> cases = {
      {{"EXE", ".msi"}, "/d/setup.exe", true},   {{"EXE", ".msi"}, "/d/Setup.MSI", true},
      {{"EXE", ".msi"}, "/d/notes.txt", false},  {{"EXE", ".msi"}, "/d/exe", false},
      {{"EXE", ""}, "/d/README", true},          {{"..."}, "/d/README", true},
      {{"profile"}, "/home/u/.profile", false},  {{""}, "/home/u/.profile", true},
      {{"gz"}, "/d/archive.tar.gz", true},       {{"tar"}, "/d/archive.tar.gz", false},
      {{" exe"}, "/d/setup.exe", false},         {{}, "/d/anything.bin", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(should_scan(scanning(c.extensions), c.file), c.scanned);
  }
  auto off = scanning({});
  off.enabled = false;
  EXPECT_FALSE(should_scan(off, "/d/setup.exe"));
}

TEST(SplitScannerArgs, QuotesGroupAndVanishWithoutEscapes) {
  struct Case {
    const char* text;
    Args args;
  };
  const std::vector<Case> cases = {
      {"--scan \"{file}\" --log \"/var/log/scan log.txt\"", {"--scan", "{file}", "--log", "/var/log/scan log.txt"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"  one \t two\u3000three  ", {"one", "two", "three"}},
      {"\"open quote runs on", {"open quote runs on"}},
      {"C:\\path\\scan.exe", {"C:\\path\\scan.exe"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split_scanner_args(c.text), c.args);
  }
}

TEST(AntivirusArgs, OnlyTheLowerCasePlaceholderIsReplaced) {
  EXPECT_EQ(antivirus_args({"--scan", "{file}", "--log={file}.log", "{FILE}"}, "/d/a b.exe"),
            (Args{"--scan", "/d/a b.exe", "--log=/d/a b.exe.log", "{FILE}"}));
  // Arguments written as the settings sheet once said ("[FILE] is replaced ...") scan the file too.
  EXPECT_EQ(antivirus_args({"-q", "[FILE]", "--log=[FILE].{file}", "[file]", "[FILE"}, "/d/x"),
            (Args{"-q", "/d/x", "--log=/d/x./d/x", "[file]", "[FILE"}));
  EXPECT_EQ(antivirus_args({"--quick"}, "/d/x"), (Args{"--quick"})) << "nothing is appended";
}

TEST(IsDefenderScanner, TheFileNameInAnyCase) {
  EXPECT_TRUE(is_defender_scanner("/opt/defender/MpCmdRun.exe"));
  EXPECT_TRUE(is_defender_scanner("mpcmdrun.EXE"));
  EXPECT_FALSE(is_defender_scanner("/opt/defender/MpCmdRun"));
  EXPECT_FALSE(is_defender_scanner("/opt/MpCmdRun.exe/clamscan"));
}

TEST(ScanReport, SixNonBlankLinesOfOutputThenErrors) {
  EXPECT_EQ(scan_report("1\n\n2\r\n  \n3\n4\n", "5\n\t\n6\n7\n8\n9\n10\n"), "1\n2\n3\n4\n5\n6");
  EXPECT_EQ(scan_report("found: \xff virus\n", ""), "found: \xef\xbf\xbd virus");
  EXPECT_EQ(scan_report("", ""), "");
  EXPECT_EQ(scan_report("out", "err\n"), "outerr") << "the streams are joined directly";
}

TEST(VerdictForExit, TheExitCodeAndKindTable) {
  using platform::ExitStatus;
  struct Case {
    const char* name;
    ExitStatus status;
    AntivirusKind kind;
    const char* program;
    ScanVerdict verdict;
  };
  const std::vector<Case> cases = {
      {"0 is clean", {0, {}}, AntivirusKind::custom, "/s", verdict::Clean{}},
      {"1 under clamav", {1, {}}, AntivirusKind::clamav, "/usr/bin/clamscan", verdict::Threat{"r"}},
      {"1 under custom", {1, {}}, AntivirusKind::custom, "/s", verdict::Threat{"r"}},
      {"1 under auto", {1, {}}, AntivirusKind::auto_, "/usr/bin/clamscan", verdict::Threat{"r"}},
      {"1 under defender", {1, {}}, AntivirusKind::defender, "/x/MpCmdRun.exe", verdict::Error{"r"}},
      {"2 from mpcmdrun.exe", {2, {}}, AntivirusKind::custom, "/x/mpcmdrun.exe", verdict::Threat{"r"}},
      {"2 from another", {2, {}}, AntivirusKind::clamav, "/usr/bin/clamscan", verdict::Error{"r"}},
      {"any other code", {3, {}}, AntivirusKind::custom, "/x/MpCmdRun.exe", verdict::Error{"r"}},
      {"a signal", {{}, 9}, AntivirusKind::custom, "/s", verdict::Error{"r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(verdict_for_exit(c.status, c.kind, c.program, "r"), c.verdict);
  }
}

TEST(ResolveScanner, EachKindOnThisSystem) {
  auto dir = TempDir::create("resolve-scanner");
  ASSERT_TRUE(dir) << dir.error();
  std::filesystem::create_directories(*dir / "a" / "clamscan");  // a folder, not the program
  std::filesystem::create_directories(*dir / "b");
  ASSERT_TRUE(write_text_file(*dir / "b" / "clamscan", "#!/bin/sh\n"));
  platform::FakeEnvironment env;
  env.set("PATH", (*dir / "a").string() + "::" + (*dir / "b").string());

  settings::Antivirus av;
  av.kind = AntivirusKind::clamav;
  const ScannerCommand clam{*dir / "b" / "clamscan", {"--no-summary", "{file}"}};
  EXPECT_EQ(resolve_scanner(av, env), clam);
  av.kind = AntivirusKind::auto_;
  EXPECT_EQ(resolve_scanner(av, env), clam) << "auto is the system's scanner";
  av.kind = AntivirusKind::defender;
  EXPECT_EQ(resolve_scanner(av, env), std::nullopt);
  av.kind = AntivirusKind::clamav;
  EXPECT_EQ(resolve_scanner(av, platform::FakeEnvironment{}), std::nullopt) << "PATH unset";
  env.set("PATH", (*dir / "a").string());
  EXPECT_EQ(resolve_scanner(av, env), std::nullopt);

  av.kind = AntivirusKind::custom;
  av.command = "  /opt/my scanner/scan  ";
  av.args = "-q {file}";
  EXPECT_EQ(resolve_scanner(av, env), (ScannerCommand{"/opt/my scanner/scan", {"-q", "{file}"}}));
  av.command = " \t ";
  EXPECT_EQ(resolve_scanner(av, env), std::nullopt);
}

TEST(ScanFile, SkippedOrNoScannerNeedNoProcess) {
  auto av = scanning({"exe"});
  EXPECT_EQ(scan_file(av, "/d/notes.txt"), ScanVerdict(verdict::Skipped{}));
  av.kind = AntivirusKind::defender;
  EXPECT_EQ(scan_file(av, "/d/setup.exe"), ScanVerdict(verdict::Error{"No antivirus scanner found"}));
  EXPECT_EQ(timed_out_text(kScanTimeLimit), "scanner timed out after 10 minutes");
  EXPECT_EQ(timed_out_text(std::chrono::seconds(1)), "scanner timed out after 1 second");
}

}  // namespace
}  // namespace nuvex::core::antivirus
