/*
 * Plays a release site with two scripted https servers: one answers the pages and download
 * addresses with redirects, the other holds the bytes. Publishing records the release in
 * published_, scripts the redirects on the first server and loads the contents into the second.
 * The later switches script the same paths again, looking up the tag or the bytes in published_,
 * so a release has to be published before its latest page or its files are altered. What clients
 * did is read back from the two servers' request logs.
 */
#include "testing/release_host/release_host.hpp"

#include <algorithm>

#include "testing/tls/test_ca.hpp"

namespace nuvex::testing::release_host {
namespace {

using http_server::Content;
using http_server::Reply;

// Publishing, download_url and the filter in files_asked all use this one text, so the scripted
// path, the address handed out and the counted requests stay in step.
constexpr std::string_view kDownload = "/releases/download/";

}  // namespace

std::expected<std::unique_ptr<ReleaseHost>, std::string> ReleaseHost::start() {
  auto ca = tls::TestCa::shared();
  if (!ca) return std::unexpected(ca.error());
  // The constructor is private, so std::make_unique cannot reach it. Both servers are started
  // before either is stored, so a caller gets a host with two running servers or an error naming
  // the one that failed.
  std::unique_ptr<ReleaseHost> host(new ReleaseHost());
  auto front = http_server::ScriptedServer::start({.tls = *ca});
  if (!front) return std::unexpected("release host: " + front.error());
  auto storage = http_server::ScriptedServer::start({.tls = *ca});
  if (!storage) return std::unexpected("release storage: " + storage.error());
  host->host_ = std::move(*front);
  host->storage_ = std::move(*storage);
  return host;
}

std::string ReleaseHost::base() const { return host_->origin(); }

std::filesystem::path ReleaseHost::ca_file() const { return (*tls::TestCa::shared())->ca_cert_path(); }

// Serving, faulting and the redirect target all take their path from here; a change in one place
// only would send clients to an address with no content.
std::string ReleaseHost::storage_path(std::string_view repo, std::string_view tag, std::string_view file) const {
  return "/storage/" + std::string(repo) + "/" + std::string(tag) + "/" + std::string(file);
}

std::string ReleaseHost::download_url(std::string_view repo, std::string_view tag, std::string_view file) const {
  return host_->url("/" + std::string(repo) + std::string(kDownload) + std::string(tag) + "/" + std::string(file));
}

std::string ReleaseHost::storage_url(std::string_view repo, std::string_view tag, std::string_view file) const {
  return storage_->url(storage_path(repo, tag, file));
}

void ReleaseHost::publish(const std::string& repo, const std::string& tag, const std::vector<ReleaseFile>& files) {
  // The record comes first because answer_latest searches published_ for the tag. Publishing again
  // for the same repo also puts its latest page back to the absolute redirect, whatever answer was
  // set before.
  published_.push_back({repo, tag, files});
  answer_latest(repo, LatestAnswer::absolute_redirect);
  for (const ReleaseFile& file : files) {
    const std::string path = "/" + repo + std::string(kDownload) + tag + "/" + file.name;
    const std::string target = storage_url(repo, tag, file.name);
    host_->script(path, {}, Reply::redirect_to(target, 302));
    storage_->serve(storage_path(repo, tag, file.name), Content::of(file.bytes));
  }
}

void ReleaseHost::answer_latest(const std::string& repo, LatestAnswer answer) {
  const std::string path = "/" + repo + "/releases/latest";
  std::string tag;
  // The loop runs to the end so that the last publication wins: after tags "1" and then "2" for
  // one repo, tag is "2". For a repo never published it stays empty and the redirect ends in
  // "/releases/tag/".
  for (const Published& release : published_) {
    if (release.repo == repo) tag = release.tag;
  }
  switch (answer) {
    case LatestAnswer::absolute_redirect:
      host_->script(path, {}, Reply::redirect_to(host_->url("/" + repo + "/releases/tag/" + tag), 302));
      break;
    case LatestAnswer::relative_redirect:
      host_->script(path, {}, Reply::redirect_to("/" + repo + "/releases/tag/" + tag, 302));
      break;
    case LatestAnswer::release_list:
      host_->script(path, {}, Reply::redirect_to(host_->url("/" + repo + "/releases"), 302));
      break;
    case LatestAnswer::not_found:
      host_->script(path, {}, Reply::with_status(404, "Not Found"));
      break;
    case LatestAnswer::page_without_location:
      host_->script(path, {}, Reply::html_page("<html><body>Releases</body></html>"));
      break;
  }
}

void ReleaseHost::latest_location(const std::string& repo, const std::string& location) {
  host_->script("/" + repo + "/releases/latest", {}, Reply::redirect_to(location, 302));
}

void ReleaseHost::fault_file(const std::string& repo, const std::string& tag, const std::string& file,
                             FileFault fault, std::size_t bytes) {
  const std::string path = storage_path(repo, tag, file);
  // The bytes come from the publication record, not from the storage server, which may hold a
  // version altered by an earlier changed_byte. A name that was never published gives empty
  // content.
  std::string original;
  for (const Published& release : published_) {
    if (release.repo != repo || release.tag != tag) continue;
    for (const ReleaseFile& f : release.files) {
      if (f.name == file) original = f.bytes;
    }
  }
  // Restoring the content before any fault keeps faults from adding up: cut after changed_byte
  // cuts the published bytes, and none brings the file back whole.
  storage_->serve(path, Content::of(original));
  switch (fault) {
    case FileFault::none:
      storage_->script(path, {}, Reply());
      break;
    case FileFault::cut:
      storage_->script(path, {}, Reply().cut_after(bytes));
      break;
    case FileFault::stalled:
      storage_->script(path, {}, Reply().stall_after(bytes));
      break;
    case FileFault::chunked:
      storage_->script(path, {}, Reply().chunked(16 * 1024));
      break;
    case FileFault::changed_byte:
      // Flipping the lowest bit turns 'A' (0x41) into '@' (0x40) and leaves the length alone, so a
      // size check still passes while the digest differs. An offset at or past the end changes
      // nothing.
      if (bytes < original.size()) original[bytes] = static_cast<char>(original[bytes] ^ 0x01);
      storage_->serve(path, Content::of(original));
      storage_->script(path, {}, Reply());
      break;
  }
}

void ReleaseHost::redirect_file(const std::string& repo, const std::string& tag, const std::string& file,
                                const std::string& location) {
  host_->script("/" + repo + std::string(kDownload) + tag + "/" + file, {}, Reply::redirect_to(location, 302));
}

// Only the storage server needs this, since fault_file scripts its stalls there.
void ReleaseHost::release_stalls() { storage_->release_stalls(); }

std::vector<http_server::LoggedRequest> ReleaseHost::requests() const {
  auto all = host_->requests();
  auto stored = storage_->requests();
  all.insert(all.end(), stored.begin(), stored.end());
  return all;
}

std::vector<std::string> ReleaseHost::files_asked() const {
  std::vector<std::string> names;
  // Only the first server's log is read, so a download that follows its redirect counts once. A
  // path ending in "/releases/download/v1/a.zip" gives "a.zip"; repeated requests stay in the
  // list, which lets callers count them.
  for (const auto& request : host_->requests()) {
    if (request.path.find(kDownload) == std::string::npos) continue;
    names.push_back(request.path.substr(request.path.rfind('/') + 1));
  }
  return names;
}

}  // namespace nuvex::testing::release_host
