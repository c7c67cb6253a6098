// The engine family: the stored download request and resume records, read as the store keeps
// them (JSON text into a value tree, then the record), their enumerations, and the kind a link
// names.
#include <cstdio>
#include <string>

#include "nuvex-engine/records/download_kind.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/playlist_place.hpp"
#include "nuvex-engine/records/proxy_config.hpp"
#include "nuvex-engine/records/resume_state.hpp"
#include "nuvex-engine/records/torrent_source.hpp"
#include "nuvex-engine/records/variant_selection.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

namespace er = engine::records;

// `read [--pretty] FILE` after the command name: through a value tree, printed as stored
// (compact, keys in byte order) or indented in field order; -1 for arguments it does not take.
template <typename T>
int run_stored_read(Args args) {
  bool pretty = false;
  std::string_view path;
  bool ok = !args.empty() && args[0] == "read";
  for (std::size_t i = 1; ok && i < args.size(); ++i) {
    if (args[i] == "--pretty") {
      pretty = true;
    } else if (path.empty() && !args[i].starts_with("--")) {
      path = args[i];
    } else {
      ok = false;
    }
  }
  if (!ok || path.empty()) return -1;
  std::string text, error;
  if (!read_file(path, text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return read_and_print<T>(text, true, pretty ? PrintForm::pretty : PrintForm::tree);
}

int run_request(Args args) {
  if (args.size() == 2 && args[0] == "kind") {
    std::string_view name = er::DownloadKind::from_url(args[1]).name();
    std::printf("%.*s\n", int(name.size()), name.data());
    return 0;
  }
  int rc = run_stored_read<er::DownloadRequest>(args);
  if (rc >= 0) return rc;
  std::fputs("usage: vandu-records request read [--pretty] FILE\n       vandu-records request kind LINK\n", stderr);
  return 2;
}

int run_resume(Args args) {
  int rc = run_stored_read<er::ResumeState>(args);
  if (rc >= 0) return rc;
  std::fputs("usage: vandu-records resume read [--pretty] FILE\n", stderr);
  return 2;
}

const Command kEngineCommands[] = {
    {"request", "request read [--pretty] FILE", "read FILE as a stored download request and print it as stored", run_request},
    {"request", "request kind LINK", "print the download kind that LINK names", run_request},
    {"resume", "resume read [--pretty] FILE", "read FILE as a stored resume record and print it as stored", run_resume},
};

constexpr RecordEntry kEngineEntries[] = {
    record_entry<er::DownloadRequest>("DownloadRequest"),
    record_entry<er::Credentials>("Credentials"),
    record_entry<er::Destination>("Destination"),
    record_entry<er::ExpectedChecksum>("ExpectedChecksum"),
    record_entry<er::RelaySource>("RelaySource"),
    record_entry<er::HttpMethod>("HttpMethod"),
    record_entry<er::HttpPreference>("HttpPreference"),
    record_entry<er::AuthScheme>("AuthScheme"),
    record_entry<er::ConflictPolicy>("ConflictPolicy"),
    record_entry<er::ChecksumAlgo>("ChecksumAlgo"),
    record_entry<er::ProxyConfig>("ProxyConfig"),
    record_entry<er::ResumeState>("ResumeState"),
    record_entry<er::ResumeKind>("ResumeKind"),
    record_entry<er::SegmentState>("SegmentState"),
    record_entry<er::MediaResumeState>("MediaResumeState"),
    record_entry<er::TorrentSource>("TorrentSource"),
    record_entry<er::VariantSelection>("VariantSelection"),
    record_entry<er::PlaylistPlace>("PlaylistPlace"),
};

}  // namespace

const Family& family_engine() {
  static const Family f{"engine", kEngineCommands, kEngineEntries};
  return f;
}

}  // namespace nuvex::tools::records
