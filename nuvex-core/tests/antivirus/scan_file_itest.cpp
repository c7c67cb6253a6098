#include "nuvex-core/antivirus/scan_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>

#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::antivirus {
namespace {

using settings::AntivirusKind;
using testing::fixtures::eventually;
using testing::fixtures::read_text_file;
using testing::fixtures::TempDir;
using testing::fixtures::write_text_file;

// A folder with a file to scan and scanner scripts written on demand.
class ScanFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = TempDir::create("scan-file");
    ASSERT_TRUE(made) << made.error();
    dir.emplace(std::move(*made));
    file = *dir / "down load.bin";
    ASSERT_TRUE(write_text_file(file, "payload"));
  }
  std::filesystem::path script(const std::string& name, const std::string& body) {
    const auto path = *dir / name;
    EXPECT_TRUE(write_text_file(path, "#!/bin/sh\n" + body + "\n"));
    ::chmod(path.c_str(), 0755);
    return path;
  }
  settings::Antivirus custom(const std::filesystem::path& program, std::string args = "{file}") {
    settings::Antivirus av;
    av.enabled = true;
    av.kind = AntivirusKind::custom;
    av.command = program.string();
    av.args = std::move(args);
    return av;
  }

  std::optional<TempDir> dir;
  std::filesystem::path file;
};

TEST_F(ScanFileTest, ExitZeroIsClean) {
  EXPECT_EQ(scan_file(custom(script("scan", "echo ok; exit 0")), file), ScanVerdict(verdict::Clean{}));
}

TEST_F(ScanFileTest, ExitOneIsAThreatWithTheFirstSixLines) {
  const auto body = "printf 'FOUND %s\\n\\n' \"$1\"; for i in 2 3 4 5 6 7 8; do echo line $i; done; exit 1";
  const auto expected = "FOUND " + file.string() + "\nline 2\nline 3\nline 4\nline 5\nline 6";
  EXPECT_EQ(scan_file(custom(script("scan", body)), file), ScanVerdict(verdict::Threat{expected}));

  // The same program as the system's scanner, found on PATH.
  script("clamscan", "shift; " + std::string(body));
  platform::FakeEnvironment env;
  env.set("PATH", dir->path().string());
  settings::Antivirus clamav;
  clamav.enabled = true;
  clamav.kind = AntivirusKind::clamav;
  EXPECT_EQ(scan_file(clamav, file, {.env = &env}), ScanVerdict(verdict::Threat{expected}));
}

TEST_F(ScanFileTest, ExitOneWithoutOutputIsAThreatWithAnEmptyReport) {
  const auto verdict = scan_file(custom(script("scan", "exit 1")), file);
  EXPECT_EQ(verdict, ScanVerdict(verdict::Threat{""}));
  EXPECT_EQ(threat_error_text(verdict), "Antivirus: threat detected\n");
}

TEST_F(ScanFileTest, ExitTwoIsAThreatOnlyFromDefendersProgramName) {
  EXPECT_EQ(scan_file(custom(script("mpcmdrun.exe", "echo bad >&2; exit 2")), file),
            ScanVerdict(verdict::Threat{"bad"}));
  EXPECT_EQ(scan_file(custom(script("scan", "echo cannot read >&2; exit 2")), file),
            ScanVerdict(verdict::Error{"cannot read"}));
}

TEST_F(ScanFileTest, TheFileIsOneAbsoluteArgumentWithoutAShell) {
  const auto record = *dir / "args";
  const auto scanner = script("scan", "printf '%s|' \"$@\" > '" + record.string() + "'; exit 0");
  ASSERT_TRUE(std::filesystem::current_path().is_absolute());
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir->path());
  const auto verdict = scan_file(custom(scanner, "--scan \"{file}\" {FILE} $(id)"), "down load.bin");
  std::filesystem::current_path(old);
  EXPECT_EQ(verdict, ScanVerdict(verdict::Clean{}));
  EXPECT_EQ(read_text_file(record).value_or(""), "--scan|" + file.string() + "|{FILE}|$(id)|");
}

// A scanner that tells clean from dirty by the file it is given: arguments written with the
// sheet's old "[FILE]" reach it with the path, not the word.
TEST_F(ScanFileTest, ArgumentsWithTheOldPlaceholderScanTheFile) {
  const auto scanner = script("scan", "[ -f \"$2\" ] && exit 0; echo \"no file $2\"; exit 1");
  for (const char* args : {"-q {file}", "-q \"[FILE]\""}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(scan_file(custom(scanner, args), file), ScanVerdict(verdict::Clean{}));
  }
}

TEST_F(ScanFileTest, AMissingProgramIsAnErrorNamingIt) {
  const auto missing = *dir / "no-scanner";
  EXPECT_EQ(scan_file(custom(missing), file),
            ScanVerdict(verdict::Error{missing.string() + ": No such file or directory"}));
}

TEST_F(ScanFileTest, AScannerThatHangsIsKilledWithEverythingItStarted) {
  const auto marker = *dir / "pid";
  const auto scanner =
      script("scan", "sleep 1000 & echo $! > '" + marker.string() + ".tmp'; mv '" + marker.string() + ".tmp' '" +
                         marker.string() + "'; wait");
  concurrency::ManualClock clock;
  auto scanning = std::async(std::launch::async, [&] {
    return scan_file(custom(scanner), file, {.clock = &clock, .time_limit = std::chrono::seconds(1)});
  });
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(scanning.get(), ScanVerdict(verdict::Error{"scanner timed out after 1 second"}));
  const auto sleeper = std::stoi(read_text_file(marker).value_or("0"));
  EXPECT_TRUE(eventually([&] {
    std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && line.compare(paren + 2, 1, "Z") == 0;
  })) << "the scanner's child is gone";
}

TEST_F(ScanFileTest, ARealClamscanFlagsAFileByATestSignature) {
  const std::filesystem::path clamscan = "/usr/bin/clamscan";
  if (!std::filesystem::exists(clamscan)) GTEST_SKIP() << "clamscan is not installed (package clamav)";
  const auto signatures = *dir / "vandu-test.ndb";
  // Name:any file type:any offset:hex of "vandu-test-threat-marker".
  ASSERT_TRUE(write_text_file(signatures, "Vandu.Test.Marker:0:*:76616e64752d746573742d7468726561742d6d61726b6572\n"));
  const auto infected = *dir / "infected.bin";
  ASSERT_TRUE(write_text_file(infected, "some bytes vandu-test-threat-marker more bytes"));
  const auto av = custom(clamscan, "--no-summary -d \"" + signatures.string() + "\" {file}");

  const auto verdict = scan_file(av, infected);
  ASSERT_TRUE(std::holds_alternative<verdict::Threat>(verdict)) << verdict.index();
  EXPECT_EQ(threat_error_text(verdict),
            "Antivirus: threat detected\n" + infected.string() + ": Vandu.Test.Marker.UNOFFICIAL FOUND");
  EXPECT_EQ(scan_file(av, file), ScanVerdict(verdict::Clean{}));
}

}  // namespace
}  // namespace nuvex::core::antivirus
