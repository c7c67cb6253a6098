/*
 * Registers and runs two commands that work on a saved video dump: one prints the download plan of
 * a quality choice, the other the names an output template gives. Both bind the same dump field
 * and share the loading step, after which the parsed subcommand picks the branch. Each result goes
 * through one JSON printer, whose value is the exit code. The subcommand pointers are set during
 * registration, so that has to happen before the run.
 */
#include "plan_commands.hpp"

#include <cstdio>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "dump_video.hpp"
#include "failure.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-video/plan/plan_for_choice.hpp"
#include "nuvex-video/template/output_name.hpp"
#include "nuvex-video/tools/video_config.hpp"

namespace vandu_video_tools {

// What "name" prints: the file-name stem and the relative output path.
struct TemplateNames {
  std::string stem;
  std::filesystem::path path;
};

// An unqualified call that passes std::type_identity<TemplateNames> finds this by
// argument-dependent lookup, because the namespace of the template argument is searched too. It
// therefore belongs in the same namespace as the struct.
constexpr auto json_record(std::type_identity<TemplateNames>) {
  using nuvex::json::field;
  return nuvex::json::record<TemplateNames>("TemplateNames", field("stem", &TemplateNames::stem),
                                            field("path", &TemplateNames::path));
}

namespace {

using namespace nuvex::video;

template <typename T>
int print_pretty(const T& value) {
  auto pretty = nuvex::json::write_pretty_text(value);
  if (!pretty) return fail(pretty.error().message());
  std::printf("%s\n", pretty->c_str());
  return 0;
}

int print_plan(const PlanCommands& c, const records::VideoInfo& video) {
  records::OutputOptions options;
  // Tests whether --options was given, not whether it has text: an empty value still goes to the
  // JSON reader. Without the option the default-constructed options are used.
  if (c.options) {
    auto read = nuvex::json::read_text<records::OutputOptions>(*c.options);
    if (!read) return fail(fmt::format("the options: {}", read.error().message()));
    options = std::move(*read);
  }
  for (const records::Choice& choice : video.choices) {
    if (choice.id != c.choice_id) continue;
    // A default configuration: these commands have no options for the user agent, the stream files
    // or the fragment count, so the plan shows the built-in values.
    const tools::VideoConfig config;
    return print_pretty(plan::plan_for_choice(video, choice, options, {}, config.user_agent, config.remove_stream_files,
                                              config.concurrent_fragments));
  }
  return fail(fmt::format("the dump has no choice {}", c.choice_id));
}

}  // namespace

void add_plan_commands(CLI::App& app, PlanCommands& c) {
  c.plan = app.add_subcommand("plan", "print the download plan of a choice of a video dump as JSON");
  c.plan->add_option("dump", c.dump, "the file the video tool's JSON was saved in")->required();
  c.plan->add_option("choice", c.choice_id, "the choice's id, as the choices command lists it")->required();
  c.plan->add_option("--options", c.options, "the output options as JSON (default: the defaults)");
  c.name = app.add_subcommand("name", "print the file-name stem and the relative path an output template gives");
  // Positionals are filled in the order they are added, so the template comes before the dump
  // here, while "plan" takes the dump first.
  c.name->add_option("template", c.output_template, "the output template, as %(title)s [%(id)s].%(ext)s")->required();
  c.name->add_option("dump", c.dump, "the file the video tool's JSON was saved in")->required();
  c.name->add_option("ext", c.ext, "the extension")->required();
}

std::optional<int> run_plan_commands(const PlanCommands& c) {
  if (!c.plan->parsed() && !c.name->parsed()) return std::nullopt;
  auto video = video_of_dump(c.dump);
  // An int in the variant is an exit code from loading the dump and is passed on unchanged. Past
  // this line the variant holds a video, so the std::get below cannot throw.
  if (const int* code = std::get_if<int>(&video)) return *code;
  const auto& info = std::get<records::VideoInfo>(video);
  if (c.plan->parsed()) return print_plan(c, info);
  return print_pretty(TemplateNames{templating::normalize_output_template(c.output_template, info, c.ext),
                                    templating::render_output_path(c.output_template, info, c.ext)});
}

}  // namespace vandu_video_tools
