/*
 * Registers and runs two commands on a saved yt-dlp dump, both starting with the same steps: read
 * the whole file, then build the probe result from its text. One prints that result as JSON, for a
 * video or a playlist alike. The other needs a video and prints a tab-separated row for each
 * quality choice.
 */
#include "probe_commands.hpp"

#include <cstdio>
#include <variant>

#include <fmt/format.h>

#include "failure.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-video/choices/format_choices.hpp"
#include "nuvex-video/choices/stream_measures.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"

namespace vandu_video_tools {

namespace {

using namespace nuvex::video;


}  // namespace

void add_probe_commands(CLI::App& app, ProbeCommands& c) {
  c.probe_json = app.add_subcommand("probe-json", "print the probe result built from a dump of yt-dlp -J");
  c.probe_json->add_option("dump", c.dump, "the file the video tool's JSON was saved in")->required();
  c.choices = app.add_subcommand("choices", "print the quality choices of a video dump: id, label, sub-label, container, accelerable");
  c.choices->add_option("dump", c.dump, "the file the video tool's JSON was saved in")->required();
  // The check rejects other values during the parse, so the run step sees only these three names,
  // or the field's initial "mp4" when the option is absent.
  c.choices->add_option("--container", c.container, "the output container")->check(CLI::IsMember({"mp4", "mkv", "webm"}));
  c.choices->add_option("--codec", c.codec, "the preferred video codec")->check(CLI::IsMember({"h264", "av1", "vp9"}));
}

std::optional<int> run_probe_commands(const ProbeCommands& c) {
  if (!c.probe_json->parsed() && !c.choices->parsed()) return std::nullopt;
  auto text = nuvex::platform::read_whole_file(c.dump);
  if (!text) return fail(fmt::format("cannot read {}", c.dump));
  auto probe = probe::probe_from_ytdlp_json(*text);
  if (!probe) return fail(probe.error().message());
  if (c.probe_json->parsed()) {
    auto pretty = nuvex::json::write_pretty_text(*probe);
    if (!pretty) return fail(pretty.error().message());
    std::printf("%s\n", pretty->c_str());
    return 0;
  }
  // Points into the local probe result, which has to stay alive through the loop; it is null for a
  // playlist.
  const auto* video = std::get_if<records::VideoInfo>(&*probe);
  if (video == nullptr) return fail("the dump is a playlist: it has no quality choices");
  for (const records::Choice& row :
       choices::format_choices(*video, choices::container_from_setting(c.container), choices::parse_preferred_codec(c.codec))) {
    // The temporary string made for the container name lives until the printf statement ends, so
    // its c_str() stays valid. The last column is "-" rather than empty, which keeps five visible
    // fields.
    std::printf("%s\t%s\t%s\t%s\t%s\n", row.id.c_str(), row.label.c_str(), row.sub_label.c_str(),
                std::string(choices::container_name(row.container)).c_str(), row.accelerable ? "accelerable" : "-");
  }
  return 0;
}

}  // namespace vandu_video_tools
