/*
 * Answers from the process-wide cache when it can; otherwise runs the program and stores its
 * standard output as valid UTF-8. The lock is free during the run, so two threads that miss
 * together both start the program. The later store wins, but each caller keeps the text of its own
 * run.
 */
#include "nuvex-video/ffmpeg/encoders.hpp"

#include "nuvex-base/text/utf8.hpp"
#include "nuvex-video/process/tool_command.hpp"
#include "nuvex-video/process/tool_process.hpp"

namespace nuvex::video::ffmpeg {

EncoderCache ENCODER_CACHE;

std::shared_ptr<const std::string> EncoderCache::find(const std::filesystem::path& ffmpeg) const {
  const std::lock_guard lock(mutex_);
  const auto found = listings_.find(ffmpeg.native());
  return found == listings_.end() ? nullptr : found->second;
}

void EncoderCache::store(const std::filesystem::path& ffmpeg, std::shared_ptr<const std::string> listing) {
  const std::lock_guard lock(mutex_);
  listings_[ffmpeg.native()] = std::move(listing);
}

std::shared_ptr<const std::string> ffmpeg_encoders(const std::filesystem::path& ffmpeg, std::stop_token stop) {
  if (auto known = ENCODER_CACHE.find(ffmpeg)) return known;
  auto command = process::tool_command(ffmpeg);
  command.args = {"-hide_banner", "-encoders"};
  auto tool = process::spawn_in_job(command);
  if (!tool) return nullptr;
  auto output = tool->wait_with_output(std::move(stop));
  // Output of a failed run may be cut short; once stored, it would answer the later calls too.
  if (!output || !output->success()) return nullptr;
  auto listing = std::make_shared<const std::string>(text::to_valid_utf8(output->stdout));
  ENCODER_CACHE.store(ffmpeg, listing);
  return listing;
}

}  // namespace nuvex::video::ffmpeg
