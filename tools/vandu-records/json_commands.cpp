// The json family: any JSON text into a value tree and back out.
#include <cstdio>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "tools/vandu-records/family.hpp"

namespace nuvex::tools::records {
namespace {

// Gives 2 for wrong arguments and 1 when the file cannot be read or parsed. Output starts only
// after a successful parse, so those failures leave standard output empty.
int run_json(Args args) {
  bool pretty = false;
  std::string_view path;
  // The flag may stand before or after FILE. A second path is refused: `json a.json b.json` stops
  // at b.json with 2, before any file is opened.
  for (std::string_view a : args) {
    if (a == "--pretty") {
      pretty = true;
    } else if (path.empty()) {
      path = a;
    } else {
      std::fputs("usage: vandu-records json [--pretty] FILE\n", stderr);
      return 2;
    }
  }
  // An empty path means that none was given, so an empty string as the argument ends here as well.
  if (path.empty()) {
    std::fputs("usage: vandu-records json [--pretty] FILE\n", stderr);
    return 2;
  }
  std::string text, error;
  if (!read_file(path, text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto v = json::parse(text);
  if (!v) {
    std::fprintf(stderr, "%s\n", v.error().message().c_str());
    return 1;
  }
  std::string out = pretty ? json::to_pretty_text(*v) : json::to_text(*v);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

const Command kJsonCommands[] = {
    {"json", "json [--pretty] FILE", "parse any JSON text into a value tree and print it (keys in byte order)", run_json},
};

}  // namespace

const Family& family_json() {
  static const Family f{"json", kJsonCommands, {}};
  return f;
}

}  // namespace nuvex::tools::records
