#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace nuvex::video::ffmpeg {

// What ffmpeg programs printed for "-hide_banner" "-encoders", by program path (compared as
// written). Only successful listings are kept, and entries stay; the lock ("encoder cache lock")
// is held for one look-up or insert, never while ffmpeg runs.
class EncoderCache {
 public:
  std::shared_ptr<const std::string> find(const std::filesystem::path& ffmpeg) const;
  // Replaces what another call may have stored meanwhile.
  void store(const std::filesystem::path& ffmpeg, std::shared_ptr<const std::string> listing);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const std::string>> listings_;
};

// The cache of the process.
extern EncoderCache ENCODER_CACHE;

// The encoder listing of the program (invalid UTF-8 as U+FFFD), shared: asked once per program
// path per process, later calls get the same text. None (null) when the program cannot be run,
// does not exit with 0, or `stop` comes first; nothing is kept then, so the next call asks again.
// Search it with media::encoder_listed and media::encoders_available_for.
std::shared_ptr<const std::string> ffmpeg_encoders(const std::filesystem::path& ffmpeg, std::stop_token stop = {});

}  // namespace nuvex::video::ffmpeg
