// vandu-zip: the ZIP reader from the command line.
//
//   vandu-zip list FILE|URL   one line per entry: INDEX<TAB>SIZE<TAB>NAME (the uncompressed size and
//                             the listed name); for a URL then, on standard error, the bytes and the
//                             ranged reads the listing took
//   vandu-zip unpack FILE     unpacks FILE into a new folder beside it, as "Extract here" does,
//                             and prints that folder
// Exits 1 with the reader's message on standard error when the archive cannot be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-core/zipdir/extract_zip_archive.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/http/probe.hpp"
#include "nuvex-engine/http/remote_reader.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/zipdir/remote_zip.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"

namespace {

using namespace nuvex;
namespace ez = nuvex::engine::zipdir;

int fail(const std::string& text) {
  std::fprintf(stderr, "vandu-zip: %s\n", text.c_str());
  return 1;
}

// An entry's index is its position in the list, so a first entry "a.txt" of 5 bytes gives
// "0<TAB>5<TAB>a.txt". The text is collected first and written by length, so a zero byte in a name
// does not cut the output short.
void print_entries(const std::vector<ez::ZipEntry>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += fmt::format("{}\t{}\t{}\n", i, entries[i].uncompressed_size, entries[i].name);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The listing needs the file's size as well as its descriptor. The descriptor is closed before the
// result is examined, so the error returns and the success path share one close.
int list_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("{}: {}", path, std::strerror(errno)));
  struct stat st {};
  ::fstat(fd, &st);
  ez::FileSource source(fd);
  auto entries = ez::list_zip(source, static_cast<std::uint64_t>(st.st_size));
  ::close(fd);
  if (!entries) {
    // The error is either about the archive's structure, with a text of its own, or about reading;
    // in the second case the details are taken from the source object, which outlives the
    // descriptor.
    if (const auto* dir = std::get_if<ez::ZipDirError>(&entries.error())) return fail(std::string(ez::error_text(*dir)));
    return fail(fmt::format("{}: {}", path, source.error().message()));
  }
  print_entries(*entries);
  return 0;
}

// Lists a remote archive through ranged reads instead of a full download. The probe comes first
// because a ZIP's directory sits at the end of the file, which cannot be located without the total
// size.
int list_url(const std::string& url) {
  auto engine = engine::core::Engine::create({}, engine::http::engine_tls_build(std::nullopt, "with a trusted CA"));
  engine::records::DownloadRequest request;
  request.url = url;
  auto info = engine::http::probe(*engine, request);
  if (!info) return fail(engine::records::error_explanation(info.error()));
  if (!info->total) return fail("the server does not say how large the file is");
  auto file = engine::http::RemoteFile::open(*engine, request);
  if (!file) return fail(engine::records::error_explanation(file.error()));
  ez::ReadTally tally;
  auto entries = ez::list_remote_zip(*file, *info->total, {}, &tally);
  if (!entries) {
    if (const auto* dir = std::get_if<ez::ZipDirError>(&entries.error())) return fail(std::string(ez::error_text(*dir)));
    // Anything other than a ZipDirError is taken as an EngineError; std::get would throw if the
    // variant held a third type.
    return fail(engine::records::error_explanation(std::get<engine::records::EngineError>(entries.error())));
  }
  print_entries(*entries);
  // The tally goes to standard error so that piped standard output holds nothing but entry rows.
  // It is printed only after a successful listing.
  std::fprintf(stderr, "%llu bytes of %llu in %llu ranged reads\n", static_cast<unsigned long long>(tally.bytes),
               static_cast<unsigned long long>(*info->total), static_cast<unsigned long long>(tally.reads));
  return 0;
}

int unpack(const std::string& path) {
  // Making the path absolute gives even a bare "a.zip" a parent folder: from /tmp it becomes
  // /tmp/a.zip.
  auto folder = core::zipdir::extract_zip_archive(std::filesystem::absolute(path));
  if (!folder) return fail(folder.error().chain());
  std::printf("%s\n", folder->c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared first so that it is destroyed last, after the parser and the target string, on each
  // return from main, including the one inside CLI11_PARSE.
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  CLI::App app{"The ZIP reader: list an archive (a file or a URL) or unpack a file beside itself"};
  // Exactly one subcommand must be given, which is why the end of main can call unpack without
  // testing unpack_cmd.
  app.require_subcommand(1);
  std::string target;
  auto* list = app.add_subcommand("list", "print INDEX<TAB>SIZE<TAB>NAME for each entry");
  list->add_option("archive", target, "a ZIP file or its http(s) URL")->required();
  auto* unpack_cmd = app.add_subcommand("unpack", "unpack into a new folder beside the file and print it");
  unpack_cmd->add_option("archive", target, "a ZIP file")->required();
  CLI11_PARSE(app, argc, argv);
  if (list->parsed()) {
    // Only these two lower-case prefixes select the remote listing; other text is opened as a file
    // path, so "http.zip" stays local.
    const bool remote = target.starts_with("http://") || target.starts_with("https://");
    return remote ? list_url(target) : list_file(target);
  }
  return unpack(target);
}
