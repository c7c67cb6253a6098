/*
 * Runs one yt-dlp download from the command line, from parsed options to the printed file path.
 * add_download_command binds the options to a DownloadCommand that CLI11 fills during parsing, so
 * that object must stay in place until run_download_command reads it. The run probes the page
 * afresh, builds its mp4 quality choices, looks up the requested id among them and downloads on a
 * second thread while the calling thread prints progress.
 */
#include "download_command.hpp"

#include <cstdio>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "failure.hpp"
#include "tool_service.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "nuvex-video/probe/video_download.hpp"
#include "nuvex-video/progress/progress_value.hpp"
#include "nuvex-video/records/clock_time.hpp"

namespace vandu_video_tools {

namespace {

using namespace nuvex::video;

std::optional<records::Section> parse_section(const std::string& text) {
  // Splits at the first dash: "1:00-1:30" has it at index 4, which gives "1:00" and "1:30". With
  // no dash, or when either side does not parse, the result is empty.
  const auto dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const auto start = records::parse_clock_time(std::string_view(text).substr(0, dash));
  const auto end = records::parse_clock_time(std::string_view(text).substr(dash + 1));
  if (!start || !end) return std::nullopt;
  return records::Section{*start, *end};
}

}  // namespace

void add_download_command(CLI::App& app, DownloadCommand& c) {
  c.download = app.add_subcommand("download", "download a quality choice of a page with yt-dlp");
  c.download->add_option("url", c.url, "the page's address")->required();
  c.download->add_option("choice", c.choice_id, "the choice's id, as the choices command lists it")->required();
  c.download->add_option("--section", c.section, "only this stretch: START-END, seconds or clock times (1:05)");
  c.download->add_option("--out", c.out, "the folder the file goes to (default: the working folder)");
  add_tool_options(c.download, c.tools_dir, c.ytdlp);
}

std::optional<int> run_download_command(const DownloadCommand& c) {
  if (!c.download->parsed()) return std::nullopt;
  std::optional<records::Section> section;
  if (c.section) {
    // Parsed before the probe, so a mistyped section fails without waiting for the page.
    section = parse_section(*c.section);
    if (!section) return fail(fmt::format("not a section: {} (START-END, such as 1.5-4 or 1:00-1:30)", *c.section));
  }
  const auto tools = service_for(c.tools_dir, c.ytdlp);

  auto probed = probe::probe(*tools, c.url, {});
  if (!probed) return fail(probed.error().message());
  // Points into probed, which must therefore outlive video.
  const auto* video = std::get_if<records::VideoInfo>(&*probed);
  if (video == nullptr) return fail("the page is a playlist: it has no quality choices");
  const auto choices = tools->build_choices(*video, records::Container::mp4);
  const auto choice = std::find_if(choices.begin(), choices.end(), [&](const auto& row) { return row.id == c.choice_id; });
  if (choice == choices.end()) return fail(fmt::format("the page has no choice {}", c.choice_id));
  records::OutputOptions options;
  options.output_dir = c.out.empty() ? std::filesystem::current_path() : std::filesystem::absolute(c.out);
  options.section = section;
  const auto run = command_line::build_ytdlp_args(*video, *choice, options, {}, tools->config().concurrent_fragments, "forced");

  auto [sender, records] = nuvex::concurrency::make_channel<progress::YtdlpProgress>();
  std::optional<std::expected<std::filesystem::path, errors::VideoError>> result;
  {
    // The tool is started and waited for on this thread; the records are printed as they come.
    std::jthread downloader([&, sender = std::move(sender)] { result = probe::download(*tools, run, sender); });
    // The sender was moved into the downloader's lambda, so this thread holds no live one; the
    // loop ends once recv gives nothing.
    while (auto record = records.recv()) {
      std::printf("%s\n", nuvex::json::to_text(progress::progress_value(*record)).c_str());
      std::fflush(stdout);
    }
  }
  // The jthread was joined at the end of the block, so result is set and no longer written to. The
  // star opens the optional; the test is on the expected inside it.
  if (!*result) return fail(result->error().message());
  std::printf("%s\n", (*result)->c_str());
  return 0;
}

}  // namespace vandu_video_tools
