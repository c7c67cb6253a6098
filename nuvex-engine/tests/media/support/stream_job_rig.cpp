/*
 * Starts stream jobs on a real engine with a temporary folder, and gathers their events for the
 * tests. make builds the engine and registry, request fills in the defaults, and start returns the
 * job with its event channel. Two generators supply a playlist and a shell script that stands in
 * for ffmpeg.
 */
#include "support/stream_job_rig.hpp"

#include <sys/stat.h>

#include <fstream>

#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/http/remote_info.hpp"
#include "nuvex-engine/media/job/stream_job.hpp"

namespace nuvex::engine::media::test {

// Waits first, so that the events sent up to the end of the job can be collected into seen.
core::JobOutcome StartedStream::finish() {
  auto outcome = job->wait();
  while (auto event = events.try_recv()) seen.push_back(std::move(*event));
  return outcome;
}

// Received events leave the channel, so they are kept in seen; this makes the call work before or
// after finish(). The first Probed event decides, and without one the result is empty.
std::optional<std::string> StartedStream::announced_type() {
  while (auto event = events.try_recv()) seen.push_back(std::move(*event));
  for (const auto& event : seen) {
    if (const auto* probed = std::get_if<core::job_event::Probed>(&event)) return probed->info->content_type;
  }
  return std::nullopt;
}

StreamJobRig StreamJobRig::make(std::optional<std::filesystem::path> ffmpeg) {
  core::EngineConfig config;
  config.proxy.value = records::ProxyConfig::None{};
  config.ffmpeg_path = std::move(ffmpeg);
  config.read_timeout = std::chrono::seconds(30);
  StreamJobRig rig{testing::fixtures::TempDir::create("stream-job").value(),
                   core::Engine::create(config, http::engine_tls_build(std::nullopt)), {}};
  // start() hands this registry to start_media, so the download has to be installed before a job
  // is started.
  install_stream_download(rig.registry);
  return rig;
}

core::StreamJobRequest StreamJobRig::request(std::string url) const {
  core::StreamJobRequest request;
  request.url = std::move(url);
  request.destination.dir = out();
  request.remux = true;
  return request;
}

StartedStream StreamJobRig::start(core::StreamJobRequest request, std::optional<records::ResumeState> saved) const {
  auto job = core::start_media(engine, registry, std::move(request), std::move(saved), {});
  auto events = job->events().value();
  return StartedStream{job, std::move(events), {}};
}

// A count of 0 gives a well-formed playlist without segments, which the refusal tests use.
std::string media_playlist(std::size_t count) {
  std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n";
  for (std::size_t i = 0; i < count; ++i) text += "#EXTINF:2.0,\nseg" + std::to_string(i) + ".ts\n";
  return text + "#EXT-X-ENDLIST\n";
}

// Each call adds a line to the .runs file beside the script, including a -version probe, which
// then succeeds at once. Other calls print the numbered error lines, write a partial file to the
// last argument and exit with the given code.
std::filesystem::path fake_ffmpeg(const std::filesystem::path& folder, int stderr_lines, int code) {
  const auto path = folder / "fake-ffmpeg";
  std::ofstream script(path);
  script << "#!/bin/sh\n"
         << "echo run >> \"$0.runs\"\n"
         << "if [ \"$1\" = -version ]; then exit 0; fi\n"
         << "i=1; while [ $i -le " << stderr_lines << " ]; do echo \"line $i\" >&2; i=$((i+1)); done\n"
         << "for last; do :; done; echo partial > \"$last\"\n"
         << "exit " << code << "\n";
  // Closed before use: this flushes the text, and Linux refuses to run a file that is still open
  // for writing.
  script.close();
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace nuvex::engine::media::test
