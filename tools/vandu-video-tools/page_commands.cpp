/*
 * Registers the page commands on the command line and runs the one that was parsed. Registration
 * stores the subcommand pointers and binds their options to one shared PageCommands, so it and
 * then the parse have to come before the run step, which dereferences those pointers. A run sets
 * up the tool service first, then prints the argument list of a probe or a download, or probes the
 * page and prints the result as JSON. Errors end in fail, whose value becomes the exit code.
 */
#include "page_commands.hpp"

#include <cstdio>
#include <variant>

#include <fmt/format.h>

#include "failure.hpp"
#include "tool_service.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-video/command_line/download_args.hpp"
#include "nuvex-video/command_line/ytdlp_args.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"

namespace vandu_video_tools {

namespace {

using namespace nuvex::video;

// Fields that a command registers no option for keep their initial values: "args probe" has no
// --cookies, and "args download" binds none of these three.
records::RequestContext context_of(const PageCommands& c) {
  records::RequestContext context;
  context.cookies = c.cookies;
  context.user_agent = c.user_agent;
  context.want_playlist = c.playlist;
  return context;
}

// Arguments are printed raw, without shell quoting, so one with spaces in it still takes a single
// line. The constant 0 lets callers return this call as their exit code.
int print_lines(const std::vector<std::string>& args) {
  for (const std::string& arg : args) std::printf("%s\n", arg.c_str());
  return 0;
}

int download_line(const PageCommands& c, const service::VideoTools& tools) {
  auto text = nuvex::platform::read_whole_file(c.dump);
  if (!text) return fail(fmt::format("cannot read {}", c.dump));
  auto probe = probe::probe_from_ytdlp_json(*text);
  if (!probe) return fail(probe.error().message());
  const auto* video = std::get_if<records::VideoInfo>(&*probe);
  if (video == nullptr) return fail("the dump is a playlist: it has no quality choices");
  // The id is looked up among choices built for mp4, whatever container it was listed with. The
  // first match returns, so leaving the loop means that no id matched, an empty list included.
  for (const records::Choice& choice : tools.build_choices(*video, records::Container::mp4)) {
    if (choice.id != c.choice_id) continue;
    records::OutputOptions options;
    options.output_dir = c.output_dir;
    // One copy of the settings feeds both calls below, so the fragment count and the remaining
    // arguments come from the same configuration.
    const tools::VideoConfig snapshot = tools.config();
    const auto run = command_line::build_ytdlp_args(*video, choice, options, context_of(c), snapshot.concurrent_fragments, "forced");
    return print_lines(tools.download_args(run, std::nullopt, snapshot));
  }
  return fail(fmt::format("the dump has no choice {}", c.choice_id));
}

}  // namespace

void add_page_commands(CLI::App& app, PageCommands& c) {
  c.probe = app.add_subcommand("probe", "probe a page with yt-dlp and print the result as JSON");
  c.probe->add_option("url", c.url, "the page's address")->required();
  c.probe->add_option("--cookies", c.cookies, "the page's Cookie header text (a=1; b=2)");
  c.probe->add_option("--user-agent", c.user_agent, "the browser's user agent");
  c.probe->add_flag("--playlist", c.playlist, "the whole playlist rather than one video");
  add_tool_options(c.probe, c.tools_dir, c.ytdlp);

  c.args = app.add_subcommand("args", "print a command line of yt-dlp, one argument a line");
  // Without this a bare "args" would parse, match neither branch in run_page_commands and fall
  // through to a real probe with an empty url.
  c.args->require_subcommand(1);
  c.args_probe = c.args->add_subcommand("probe", "the probe of a page");
  c.args_probe->add_option("url", c.url, "the page's address")->required();
  c.args_probe->add_option("--user-agent", c.user_agent, "the browser's user agent");
  c.args_probe->add_flag("--playlist", c.playlist, "the whole playlist rather than one video");
  add_tool_options(c.args_probe, c.tools_dir, c.ytdlp);
  c.args_download = c.args->add_subcommand("download", "the download of one quality choice of a saved dump");
  c.args_download->add_option("dump", c.dump, "the file the video tool's JSON was saved in")->required();
  c.args_download->add_option("choice", c.choice_id, "the choice's id, as the choices command lists it")->required();
  c.args_download->add_option("--output-dir", c.output_dir, "the folder given with -P (default: none)");
  add_tool_options(c.args_download, c.tools_dir, c.ytdlp);
}

std::optional<int> run_page_commands(const PageCommands& c) {
  if (!c.probe->parsed() && !c.args->parsed()) return std::nullopt;
  const auto tools = service_for(c.tools_dir, c.ytdlp);
  // As a probe does first, so the line decides about deno as the probe's would.
  tools->warm_ytdlp_version();
  if (c.args_download->parsed()) return download_line(c, *tools);
  if (c.args_probe->parsed()) {
    const records::RequestContext context = context_of(c);
    return print_lines(tools->probe_args(c.url, context, std::nullopt, command_line::ytdlp_probe_args(c.url, context), tools->config()));
  }
  auto result = probe::probe(*tools, c.url, context_of(c));
  if (!result) return fail(result.error().message());
  auto pretty = nuvex::json::write_pretty_text(*result);
  if (!pretty) return fail(pretty.error().message());
  std::printf("%s\n", pretty->c_str());
  return 0;
}

}  // namespace vandu_video_tools
