// The settings family: the default settings document, reading a settings file, applying a patch.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "tools/vandu-records/family.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

using core::settings::Settings;

constexpr const char* kSettingsUsage =
    "usage: vandu-records settings default [--pretty|--tree] [--download-dir DIR]\n"
    "       vandu-records settings read [--pretty|--tree] [--via-tree] [--download-dir DIR] FILE\n"
    "       vandu-records settings patch [--pretty|--tree] [--download-dir DIR] FILE PATCH_FILE\n";

// `files` keeps the words that are not options in the order given. The parser does not limit their
// number; each subcommand checks the count it needs.
struct Options {
  PrintForm form = PrintForm::compact;
  bool via_tree = false;
  std::optional<std::string> download_dir;
  std::vector<std::string_view> files;
};

// Accepts the options of all three subcommands and returns nullopt for an unknown one;
// run_settings then refuses those that a subcommand does not take.
std::optional<Options> parse_options(Args args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--pretty") {
      o.form = PrintForm::pretty;
    } else if (a == "--tree") {
      o.form = PrintForm::tree;
    } else if (a == "--via-tree") {
      o.via_tree = true;
    } else if (a == "--download-dir" && i + 1 < args.size()) {
      o.download_dir = std::string(args[++i]);
    } else if (a.starts_with("--")) {
      return std::nullopt;
    } else {
      o.files.push_back(a);
    }
  }
  return o;
}

int usage_error() {
  std::fputs(kSettingsUsage, stderr);
  return 2;
}

int fail(const json::Error& e) {
  std::fprintf(stderr, "%s\n", e.message().c_str());
  return 1;
}

// Goes through the serializers of Settings itself instead of read_and_print. The tree form builds
// a value first and prints that; an error on any path gives 1 with nothing on standard output.
int print(const Settings& s, PrintForm form) {
  json::Result<std::string> out = [&]() -> json::Result<std::string> {
    switch (form) {
      case PrintForm::pretty: return s.serialize_pretty();
      case PrintForm::tree: {
        auto v = s.to_value();
        if (!v) return std::unexpected(v.error());
        return json::to_text(*v);
      }
      case PrintForm::compact: break;
    }
    return s.serialize_compact();
  }();
  if (!out) return fail(out.error());
  std::fwrite(out->data(), 1, out->size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

// Prints the error itself, so callers only have to return 1.
bool load(std::string_view path, std::string& text) {
  std::string error;
  if (read_file(path, text, error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

// The subcommand must be the first word, since options are parsed only from the second word on.
// Gives 2 for wrong arguments and 1 for a failure in reading, patching or printing.
int run_settings(Args args) {
  if (args.empty()) return usage_error();
  std::string_view sub = args[0];
  auto o = parse_options(args.subspan(1));
  if (!o) return usage_error();
  platform::ProcessEnvironment env;
  // One source is chosen here and handed to every call below that builds or patches settings. With
  // --download-dir the directory is the given one instead of one derived from the environment.
  // `env` is declared first and so outlives `source`.
  core::settings::DownloadDirSource source = o->download_dir ? core::settings::fixed_download_dir(*o->download_dir)
                                                             : core::settings::download_dir_from(env);
  if (sub == "default") {
    // Nothing is read for the defaults, so a file or --via-tree is refused rather than ignored.
    if (!o->files.empty() || o->via_tree) return usage_error();
    return print(Settings::defaults(source), o->form);
  }
  if (sub == "read") {
    if (o->files.size() != 1) return usage_error();
    std::string text;
    if (!load(o->files[0], text)) return 1;
    // Both ways of reading receive the same source and yield the same result type, so the error
    // handling and printing after them are shared.
    json::Result<Settings> s = [&]() -> json::Result<Settings> {
      if (!o->via_tree) return Settings::from_text(text, source);
      auto tree = json::parse(text);
      if (!tree) return std::unexpected(tree.error());
      return Settings::deserialize(*tree, source);
    }();
    if (!s) return fail(s.error());
    return print(*s, o->form);
  }
  if (sub == "patch") {
    // The order matters: the first file is the settings, the second the patch. --via-tree is
    // refused because this subcommand reads the settings straight from text.
    if (o->files.size() != 2 || o->via_tree) return usage_error();
    std::string text, patch_text;
    // The second file is not opened when the first fails, so only one error is printed.
    if (!load(o->files[0], text) || !load(o->files[1], patch_text)) return 1;
    auto s = Settings::from_text(text, source);
    if (!s) return fail(s.error());
    auto patch = json::parse(patch_text);
    if (!patch) {
      // Errors in the patch are prefixed with its path, while errors in the settings file are
      // printed bare, which tells the two inputs apart.
      std::fprintf(stderr, "%s: ", std::string(o->files[1]).c_str());
      return fail(patch.error());
    }
    std::vector<std::string> unknown;
    // Works on the loaded settings in place, and they are printed only after it succeeds, so a
    // refused patch leaves standard output empty.
    if (auto applied = s->apply_patch(*patch, source, &unknown); !applied) {
      std::fprintf(stderr, "%s: ", std::string(o->files[1]).c_str());
      return fail(applied.error());
    }
    // Unknown keys do not fail the command: they are reported on standard error, and the exit code
    // still comes from print.
    for (const std::string& key : unknown) {
      std::fprintf(stderr, "warning: %s: unknown key %s, left out\n", std::string(o->files[1]).c_str(), key.c_str());
    }
    return print(*s, o->form);
  }
  // Reached when the first word is none of the three subcommands, as in `settings show`.
  return usage_error();
}

const Command kSettingsCommands[] = {
    {"settings", "settings default|read|patch [--pretty|--tree] ...",
     "print the default settings, read a settings file, or apply a patch file to one", run_settings},
};

// These serve the general `read` command. `read Settings FILE` uses the JSON record reader with no
// download directory source, whereas `settings read FILE` goes through Settings with one.
constexpr RecordEntry kSettingsEntries[] = {
    record_entry<Settings>("Settings"),
    record_entry<core::settings::General>("General"),
    record_entry<core::settings::Appearance>("Appearance"),
    record_entry<core::settings::Downloads>("Downloads"),
    record_entry<core::settings::Connection>("Connection"),
    record_entry<core::settings::Proxy>("Proxy"),
    record_entry<core::settings::Capture>("Capture"),
    record_entry<core::settings::Sounds>("Sounds"),
    record_entry<core::settings::Clipboard>("Clipboard"),
    record_entry<core::settings::Grabber>("Grabber"),
    record_entry<core::settings::Antivirus>("Antivirus"),
    record_entry<core::settings::Video>("Video"),
    record_entry<core::settings::HuggingFace>("HuggingFace"),
};

}  // namespace

const Family& family_settings() {
  static const Family f{"settings", kSettingsCommands, kSettingsEntries};
  return f;
}

}  // namespace nuvex::tools::records
