#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "nuvex-torrent/session/torrent_session.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/torrent/make_torrent.hpp"

// The downloading side of the loopback tests: a session with its own state folder and a folder
// to download into.
namespace nuvex::torrent::test {

struct Downloader {
  testing::fixtures::TempDir state = *testing::fixtures::TempDir::create("dl-state");
  testing::fixtures::TempDir out = *testing::fixtures::TempDir::create("dl-out");
  std::shared_ptr<TorrentSession> session;

  explicit Downloader(SessionOptions options = SessionOptions::loopback(), KeepTest keep = nullptr);
  // Starts the session again over the same state folder.
  void restart(KeepTest keep = nullptr);
  // Waits (bounded) until the torrent is finished.
  bool finished(const std::string& hash, std::chrono::seconds bound = std::chrono::seconds(60)) const;
  SessionOptions options;
};

// Content of pseudo-random bytes, the same for the same seed.
std::string noise(std::size_t size, unsigned seed);

inline engine::records::TorrentSource file_source(const std::string& bytes) {
  return engine::records::torrent_source::File{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}
inline engine::records::TorrentSource url_source(std::string link) {
  return engine::records::torrent_source::Url{std::move(link)};
}

}  // namespace nuvex::torrent::test
