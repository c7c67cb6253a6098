// vandu-bundle: the Linux update package ("RUN" kind) of an installed tree.
//
//   vandu-bundle make TREE VERSION OUT   writes OUT: the sh header carrying VERSION, the line
//                                        __VANDU_PAYLOAD__ and a tar.xz of TREE, whose program
//                                        files (under bin/) get "RUN" in their packaging marker
//                                        (TREE itself is left as it is)
//   vandu-bundle mark FILE               writes "RUN" into FILE's packaging marker in place
// Exits 1 with the reason on standard error when a step fails.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "nuvex-base/platform/atomic_file.hpp"
#include "nuvex-base/platform/process/captured_run.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "tools/vandu-bundle/package_header.hpp"

namespace {

namespace fs = std::filesystem;
using namespace nuvex;

// The marker's fixed part; the three characters after it name the package kind.
constexpr std::string_view kMarkerPrefix = "VANDU-PACKAGE-MARKER:v1:";
constexpr std::string_view kRunKind = "RUN";
constexpr std::string_view kPayloadLine = "__VANDU_PAYLOAD__\n";
constexpr std::string_view kVersionSlot = "%%VANDU_VERSION%%";

int fail(const std::string& text) {
  std::fprintf(stderr, "vandu-bundle: %s\n", text.c_str());
  return 1;
}

// Every marker of the bytes (the prefix, three characters, a NUL) gets "RUN"; the count.
int mark_bytes(std::string& bytes) {
  int marked = 0;
  for (std::size_t at = bytes.find(kMarkerPrefix); at != std::string::npos; at = bytes.find(kMarkerPrefix, at + 1)) {
    const std::size_t kind = at + kMarkerPrefix.size();
    if (kind + kRunKind.size() >= bytes.size() || bytes[kind + kRunKind.size()] != '\0') continue;
    bytes.replace(kind, kRunKind.size(), kRunKind);
    ++marked;
  }
  return marked;
}

// Rewrites the file's markers, keeping its mode; the count, or the reason.
std::expected<int, std::string> mark_file(const fs::path& file) {
  auto bytes = platform::read_whole_file(file);
  if (!bytes) return std::unexpected(file.string() + ": cannot be read");
  const int marked = mark_bytes(*bytes);
  if (marked == 0) return 0;
  std::error_code ec;
  const auto perms = fs::status(file, ec).permissions();
  if (ec) return std::unexpected(file.string() + ": " + ec.message());
  auto written = platform::write_file_atomic(file, std::string_view(*bytes), static_cast<mode_t>(perms));
  if (!written) return std::unexpected(written.error().message());
  return marked;
}

// A version a package may carry: the characters of a semantic version only (it goes into the
// header's text).
bool plain_version(std::string_view version) {
  if (version.empty()) return false;
  for (char c : version) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                    c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

int make_package(const fs::path& tree, const std::string& version, const fs::path& out) {
  if (!plain_version(version)) return fail("not a version: " + version);
  std::error_code ec;
  if (!fs::is_regular_file(tree / "bin" / "vandu", ec)) return fail((tree / "bin" / "vandu").string() + ": missing");
  // A copy of the tree, marked: the tree itself stays as it is.
  const fs::path stage = out.string() + ".stage";
  fs::remove_all(stage, ec);
  fs::copy(tree, stage, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) return fail("copy of " + tree.string() + ": " + ec.message());
  int marked = 0;
  for (const auto& entry : fs::directory_iterator(stage / "bin", ec)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    auto done = mark_file(entry.path());
    if (!done) return fail(done.error());
    marked += *done;
  }
  const fs::path archive = out.string() + ".tar.xz";
  platform::ProcessSpec tar;
  tar.program = "tar";
  tar.search_path = true;
  tar.args = {"--owner=0", "--group=0", "--numeric-owner", "-cJf", archive.string(), "-C", stage.string(), "."};
  auto packed = platform::run_captured(tar);
  fs::remove_all(stage, ec);
  if (!packed) return fail(packed.error().message());
  if (!packed->status.success()) return fail("tar: " + packed->status.text() + ": " + packed->err);
  auto payload = platform::read_whole_file(archive);
  fs::remove(archive, ec);
  if (!payload) return fail(archive.string() + ": cannot be read");

  std::string header(tools::bundle::package_header_template());
  header.replace(header.find(kVersionSlot), kVersionSlot.size(), version);
  std::string package = header + std::string(kPayloadLine) + *payload;
  auto written = platform::write_file_atomic(out, std::string_view(package), 0755);
  if (!written) return fail(written.error().message());
  std::printf("%s: %zu bytes, %d marker(s)\n", out.c_str(), package.size(), marked);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"vandu-bundle: the Linux update package of an installed tree"};
  cli.require_subcommand(1);
  std::string tree, version, out, file;
  auto* make = cli.add_subcommand("make", "write the package of TREE");
  make->add_option("tree", tree)->required();
  make->add_option("version", version)->required();
  make->add_option("out", out)->required();
  auto* mark = cli.add_subcommand("mark", "write RUN into a program file's packaging marker");
  mark->add_option("file", file)->required();
  CLI11_PARSE(cli, argc, argv);
  if (*make) return make_package(tree, version, out);
  auto done = mark_file(file);
  if (!done) return fail(done.error());
  if (*done == 0) return fail(file + ": no packaging marker");
  std::printf("%s: %d marker(s)\n", file.c_str(), *done);
  return 0;
}
