// vandu-media: the media code's ffmpeg runs from the command line.
//
//   vandu-media [--ffmpeg P] encoders
//       prints the program's encoder listing as the media code reads it
//   vandu-media [--ffmpeg P] run [--duration S] [--cancel-after N] -- ARGS...
//       runs ffmpeg with the media tools' base arguments and ARGS, printing each progress record
//       as a JSON line and then the result ({"result":"ok"} or {"error":...}); --cancel-after
//       cancels the run once N records have come
//   vandu-media [--ffmpeg P] postprocess REQUEST.json [--sponsorblock URL] [--ca FILE]
//       runs the post-processing job on the request (a PostArgs record), printing each progress
//       record and then {"output":...} or {"error":...}; --sponsorblock replaces the SponsorBlock
//       service (an https scheme and host), --ca the roots it is checked against
//   vandu-media [--ffmpeg P] inspect [--tools-dir D] PATH...
//       inspects each path as the tools window does (VideoTools::inspect_media: ffprobe, then the
//       targets ffmpeg's encoders allow) and prints its MediaFile as one JSON line; a path that
//       cannot be inspected prints {"path":...,"error":...}
//   vandu-media [--ffmpeg P] plan [--tools-dir D] FILE BYTES
//       inspects FILE and prints its ShrinkPlan for a limit of BYTES as one JSON line
//   vandu-media [--ffmpeg P] shrink [--tools-dir D] [--label L] [--print-args] FILE BYTES
//       inspects FILE ({"inspectedMs":N}) and shrinks it under BYTES beside itself ("<stem> (L).<ext>", default
//       label "small"), printing each report as a JSON line, with --print-args each ffmpeg
//       argument list before it runs ({"args":[...]}, for replaying), then the result
//       ({"path":...,"after":N,"ratio":after/limit}) or {"error":...}
//   vandu-media [--ffmpeg P] convert [--tools-dir D] [--quality high] [--print-args] FILE TARGET
//       inspects FILE ({"inspectedMs":N}) and converts it to TARGET (mp3, ..., gif) beside itself
//       as a convert job does (a target its kind refuses fails before any run), printing each
//       report, with --print-args the ffmpeg argument list, then {"path":...,"after":N} or
//       {"error":...}
//   vandu-media zip [--cancel-after N] OUT INPUT...
//       packs the inputs into OUT (or its first free "stem (N).zip") as a ZIP job does and prints
//       {"path":...,"after":N} or {"error":...}; --cancel-after cancels once N chunks are copied
//       and prints how long the packing took to stop ({"cancelMs":...})
// The ffmpeg is P, else the first one on PATH (for inspect: P as the custom ffmpeg with ffprobe
// beside it, else the managed copies in D, default the data folder's "tools", else PATH). Exits 1
// when the run, the listing, the job or an inspection fails.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/ffmpeg/base_args.hpp"
#include "nuvex-video/ffmpeg/encoders.hpp"
#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"
#include "nuvex-video/media/convert_media.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"
#include "nuvex-video/media/pack/pack_zip.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/shrink/shrink_media.hpp"
#include "nuvex-video/media/shrink/shrink_plan.hpp"
#include "nuvex-video/postprocess/postprocess_job.hpp"
#include "nuvex-video/progress/progress_value.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "nuvex-video/tools/locate_tool.hpp"

namespace {

using namespace nuvex::video;

int fail(const std::string& text) {
  std::fprintf(stderr, "vandu-media: %s\n", text.c_str());
  return 1;
}

int print_encoders(const std::filesystem::path& ffmpeg) {
  const auto listing = ffmpeg::ffmpeg_encoders(ffmpeg);
  if (!listing) return fail(ffmpeg.string() + " did not list its encoders");
  std::fwrite(listing->data(), 1, listing->size(), stdout);
  return 0;
}

int run(const std::filesystem::path& ffmpeg, std::optional<double> duration, std::optional<unsigned> cancel_after,
        const std::vector<std::string>& extra) {
  std::stop_source cancel;
  auto [sender, records] = nuvex::concurrency::make_channel<progress::YtdlpProgress>();
  std::jthread printer([&records, &cancel, cancel_after] {
    unsigned seen = 0;
    while (auto record = records.recv()) {
      std::printf("%s\n", nuvex::json::to_text(progress::progress_value(*record)).c_str());
      std::fflush(stdout);
      if (cancel_after && ++seen >= *cancel_after) cancel.request_stop();
    }
  });
  ffmpeg::FfmpegRun request;
  request.duration = duration;
  request.ffmpeg = ffmpeg;
  request.args.assign(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end());
  request.args.insert(request.args.end(), extra.begin(), extra.end());
  request.cancel = cancel.get_token();
  std::optional<nuvex::concurrency::Sender<progress::YtdlpProgress>> progress(std::move(sender));
  request.progress = &*progress;
  const auto result = ffmpeg::run_ffmpeg(request);
  progress.reset();  // the printer prints what is left and ends
  printer.join();
  if (!result) {
    std::printf("%s\n", nlohmann::json{{"error", result.error().message()}}.dump().c_str());
    return 1;
  }
  std::printf("%s\n", nlohmann::json{{"result", "ok"}}.dump().c_str());
  return 0;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

int run_postprocess(const std::filesystem::path& ffmpeg, const std::filesystem::path& request_file,
                    const std::optional<std::string>& sponsorblock, const std::optional<std::filesystem::path>& ca) {
  const auto text = read_file(request_file);
  if (!text) return fail("cannot read " + request_file.string());
  auto args = nuvex::json::read_text<postprocess::PostArgs>(*text);
  if (!args) return fail(request_file.string() + ": " + args.error().message());
  releases::ToolSources sources;
  if (sponsorblock) {
    auto changed = releases::with_sponsorblock_url(sources, *sponsorblock, ca);
    if (!changed) return fail(changed.error());
    sources = std::move(*changed);
  } else if (ca) {
    sources.ca_file = ca;
  }
  auto client = releases::tools_http_client(std::nullopt, true, sources);
  if (!client) return fail(client.error().message());
  auto [sender, records] = nuvex::concurrency::make_channel<progress::YtdlpProgress>();
  std::jthread printer([&records] {
    while (auto record = records.recv()) {
      std::printf("%s\n", nuvex::json::to_text(progress::progress_value(*record)).c_str());
      std::fflush(stdout);
    }
  });
  std::optional<nuvex::concurrency::Sender<progress::YtdlpProgress>> progress(std::move(sender));
  const postprocess::PostprocessTools tools{ffmpeg, &*client, sources.sponsorblock, &*progress};
  const auto result = postprocess::run_postprocess_job(*args, tools);
  progress.reset();
  printer.join();
  if (!result) {
    std::printf("%s\n", nlohmann::json{{"error", result.error().message()}}.dump().c_str());
    return 1;
  }
  std::printf("%s\n", nlohmann::json{{"output", result->string()}}.dump().c_str());
  return 0;
}

std::shared_ptr<service::VideoTools> tools_service(std::string tools_dir, const std::string& ffmpeg) {
  if (tools_dir.empty()) {
    const nuvex::platform::ProcessEnvironment env;
    tools_dir = (nuvex::platform::app_data_dir(env, nuvex::platform::program_dir()) / "tools").string();
  }
  tools::VideoConfig config;
  if (!ffmpeg.empty()) config.ffmpeg_path = ffmpeg;
  return service::VideoTools::create(tools_dir, std::move(config));
}

int inspect(const std::string& tools_dir, const std::string& ffmpeg, const std::vector<std::string>& paths) {
  const auto service = tools_service(tools_dir, ffmpeg);
  int code = 0;
  for (const std::string& path : paths) {
    auto file = service->inspect_media(path);
    auto text = file ? nuvex::json::write_text(*file) : std::expected<std::string, nuvex::json::Error>(
                                                            nlohmann::json{{"path", path}, {"error", file.error().message()}}.dump());
    if (!file || !text) code = 1;
    std::printf("%s\n", text ? text->c_str() : nlohmann::json{{"path", path}, {"error", text.error().message()}}.dump().c_str());
  }
  return code;
}

int print_shrink_plan(const std::string& tools_dir, const std::string& ffmpeg, const std::string& path, std::uint64_t limit) {
  const auto service = tools_service(tools_dir, ffmpeg);
  auto file = service->inspect_media(path);
  if (!file) return fail(file.error().message());
  const auto text = nuvex::json::write_text(media::shrink::plan_shrink(*file, limit));
  if (!text) return fail(text.error().message());
  std::printf("%s\n", text->c_str());
  return 0;
}

// How long the inspection took, for the benchmark to set apart: {"inspectedMs":N}.
void print_inspected(std::chrono::steady_clock::time_point began) {
  const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  std::printf("%s\n", nlohmann::json{{"inspectedMs", ms}}.dump().c_str());
}

void print_report(const media::SpanReport& r) {
  nlohmann::json line{{"retrying", r.retrying}};
  line["progress"] = r.progress ? nlohmann::json(*r.progress) : nlohmann::json(nullptr);
  std::printf("%s\n", line.dump().c_str());
  std::fflush(stdout);
}

std::function<void(const std::vector<std::string>&)> args_printer(bool print_args) {
  if (!print_args) return {};
  return [](const std::vector<std::string>& args) {
    std::printf("%s\n", nlohmann::json{{"args", args}}.dump().c_str());
    std::fflush(stdout);
  };
}

int print_outcome(const std::expected<media::MediaOutcome, errors::VideoError>& result) {
  if (!result) {
    std::printf("%s\n", nlohmann::json{{"error", result.error().message()}}.dump().c_str());
    return 1;
  }
  std::printf("%s\n", nlohmann::json{{"path", result->path.string()}, {"after", result->after}}.dump().c_str());
  return 0;
}

int convert(const std::string& tools_dir, const std::string& ffmpeg, const std::string& path, const std::string& target_name,
            bool high, bool print_args) {
  const auto target = media::target_from_extension(target_name);
  if (!target) return fail("unknown target " + target_name);
  const auto service = tools_service(tools_dir, ffmpeg);
  const auto began = std::chrono::steady_clock::now();
  auto file = service->inspect_media(path);
  if (!file) return fail(file.error().message());
  print_inspected(began);
  if (file->problem) return print_outcome(std::unexpected(errors::VideoError::Media{*file->problem}));
  if (!media::kind_accepts_target(*file, *target)) {
    const auto problem = file->kind == media::MediaKind::video ? errors::MediaProblem::no_audio : errors::MediaProblem::unreadable;
    return print_outcome(std::unexpected(errors::VideoError::Media{problem}));
  }
  const auto output = media::sibling_output_path(path, std::nullopt, target_name);
  return print_outcome(service->convert_media(*file, *target, high ? media::convert::Quality::high : media::convert::Quality::standard,
                                              output, print_report, {}, args_printer(print_args)));
}

int zip(const std::string& out, const std::vector<std::string>& inputs, std::optional<unsigned> cancel_after) {
  std::stop_source cancel;
  unsigned chunks = 0;
  std::optional<std::chrono::steady_clock::time_point> cancelled_at;
  const std::vector<std::filesystem::path> paths(inputs.begin(), inputs.end());
  const auto result = media::pack_zip(paths, out, [&](const media::SpanReport&) {
    if (cancel_after && ++chunks >= *cancel_after && !cancelled_at) {
      cancelled_at = std::chrono::steady_clock::now();
      cancel.request_stop();
    }
  }, cancel.get_token());
  if (cancelled_at) {
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *cancelled_at).count();
    std::printf("%s\n", nlohmann::json{{"cancelMs", ms}}.dump().c_str());
  }
  return print_outcome(result);
}

int shrink(const std::string& tools_dir, const std::string& ffmpeg, const std::string& path, std::uint64_t limit,
           const std::string& label, bool print_args) {
  const auto service = tools_service(tools_dir, ffmpeg);
  const auto began = std::chrono::steady_clock::now();
  auto file = service->inspect_media(path);
  if (!file) return fail(file.error().message());
  print_inspected(began);
  const auto planned = media::shrink::plan_shrink(*file, limit);
  const auto output = media::sibling_output_path(path, label, planned.ext);
  const auto result = service->shrink_media(*file, limit, output, print_report, {}, args_printer(print_args));
  if (!result) {
    std::printf("%s\n", nlohmann::json{{"error", result.error().message()}}.dump().c_str());
    return 1;
  }
  const double ratio = limit == 0 ? 0.0 : static_cast<double>(result->after) / static_cast<double>(limit);
  std::printf("%s\n",
              nlohmann::json{{"path", result->path.string()}, {"after", result->after}, {"ratio", ratio}}.dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  CLI::App app{"the media code's ffmpeg runs"};
  app.require_subcommand(1);
  std::string ffmpeg_option;
  app.add_option("--ffmpeg", ffmpeg_option, "the ffmpeg program (default: the first on PATH)");
  auto* encoders = app.add_subcommand("encoders", "print the encoder listing");
  auto* run_command = app.add_subcommand("run", "run ffmpeg with the base arguments and ARGS");
  std::optional<double> duration;
  std::optional<unsigned> cancel_after;
  std::vector<std::string> extra;
  run_command->add_option("--duration", duration, "seconds ffmpeg is to write (for the percent)");
  run_command->add_option("--cancel-after", cancel_after, "cancel once this many records have come");
  run_command->add_option("args", extra, "ffmpeg's arguments after the base ones")->required();
  auto* post_command = app.add_subcommand("postprocess", "run the post-processing job on a request file");
  std::string request_file;
  std::optional<std::string> sponsorblock;
  std::optional<std::string> ca;
  post_command->add_option("request", request_file, "the PostArgs record, JSON")->required();
  post_command->add_option("--sponsorblock", sponsorblock, "the SponsorBlock service, an https scheme and host");
  post_command->add_option("--ca", ca, "the roots the SponsorBlock service is checked against");
  auto* inspect_command = app.add_subcommand("inspect", "print each path's MediaFile as a JSON line");
  std::string tools_dir;
  std::vector<std::string> paths;
  inspect_command->add_option("--tools-dir", tools_dir, "the folder of the managed copies (default: the data folder's tools)");
  inspect_command->add_option("paths", paths, "the files to inspect")->required();
  auto* plan_command = app.add_subcommand("plan", "print the ShrinkPlan of FILE for a limit of BYTES");
  std::string file_path;
  std::uint64_t limit = 0;
  plan_command->add_option("--tools-dir", tools_dir, "the folder of the managed copies");
  plan_command->add_option("file", file_path, "the file to plan")->required();
  plan_command->add_option("bytes", limit, "the size limit in bytes")->required();
  auto* shrink_command = app.add_subcommand("shrink", "shrink FILE under BYTES beside itself");
  std::string label = "small";
  bool print_args = false;
  shrink_command->add_option("--tools-dir", tools_dir, "the folder of the managed copies");
  shrink_command->add_option("--label", label, "the label of the output name (default: small)");
  shrink_command->add_flag("--print-args", print_args, "print each ffmpeg argument list before it runs");
  shrink_command->add_option("file", file_path, "the file to shrink")->required();
  shrink_command->add_option("bytes", limit, "the size limit in bytes")->required();
  auto* convert_command = app.add_subcommand("convert", "convert FILE to TARGET beside itself");
  std::string target_name;
  std::string quality = "standard";
  convert_command->add_option("--tools-dir", tools_dir, "the folder of the managed copies");
  convert_command->add_option("--quality", quality, "standard or high")->check(CLI::IsMember({"standard", "high"}));
  convert_command->add_flag("--print-args", print_args, "print the ffmpeg argument list before it runs");
  convert_command->add_option("file", file_path, "the file to convert")->required();
  convert_command->add_option("target", target_name, "mp3, m4a, wav, flac, ogg, jpg, png, webp, mp4, webm or gif")->required();
  auto* zip_command = app.add_subcommand("zip", "pack the inputs into OUT");
  std::string zip_out;
  std::vector<std::string> zip_inputs;
  std::optional<unsigned> zip_cancel_after;
  zip_command->add_option("--cancel-after", zip_cancel_after, "cancel once this many chunks are copied");
  zip_command->add_option("out", zip_out, "the archive")->required();
  zip_command->add_option("inputs", zip_inputs, "files and folders")->required();
  CLI11_PARSE(app, argc, argv);
  if (zip_command->parsed()) return zip(zip_out, zip_inputs, zip_cancel_after);
  if (convert_command->parsed()) {
    return convert(tools_dir, ffmpeg_option, file_path, target_name, quality == "high", print_args);
  }
  if (inspect_command->parsed()) return inspect(tools_dir, ffmpeg_option, paths);
  if (plan_command->parsed()) return print_shrink_plan(tools_dir, ffmpeg_option, file_path, limit);
  if (shrink_command->parsed()) return shrink(tools_dir, ffmpeg_option, file_path, limit, label, print_args);

  std::filesystem::path ffmpeg = ffmpeg_option;
  if (ffmpeg.empty()) {
    const nuvex::platform::ProcessEnvironment environment;
    const auto found = tools::find_on_path("ffmpeg", environment);
    if (!found) return fail("no ffmpeg on PATH (give --ffmpeg)");
    ffmpeg = *found;
  }
  if (encoders->parsed()) return print_encoders(ffmpeg);
  if (post_command->parsed()) {
    return run_postprocess(ffmpeg, request_file, sponsorblock,
                           ca ? std::optional<std::filesystem::path>(*ca) : std::nullopt);
  }
  return run(ffmpeg, duration, cancel_after, extra);
}
