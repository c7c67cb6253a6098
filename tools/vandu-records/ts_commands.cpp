// The pages' TypeScript types: `ts` prints them, `ts --write FILE` writes them, `ts --check FILE`
// fails when FILE is not what they are now.
#include <cstdio>
#include <string>

#include "nuvex-base/platform/atomic_file.hpp"
#include "tools/vandu-records/family.hpp"
#include "tools/vandu-records/page_types.hpp"

namespace nuvex::tools::records {
namespace {

constexpr const char* kTsUsage = "usage: vandu-records ts [--write FILE | --check FILE]\n";

int run_ts(Args args) {
  if (!(args.empty() || (args.size() == 2 && (args[0] == "--write" || args[0] == "--check")))) {
    std::fputs(kTsUsage, stderr);
    return 2;
  }
  std::string text, error;
  if (!page_types_text(text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (args.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::string path(args[1]);
  if (args[0] == "--check") {
    std::string current;
    if (!read_file(path, current, error) || current != text) {
      std::fprintf(stderr, "%s is stale: run `vandu-records ts --write %s`\n", path.c_str(), path.c_str());
      return 1;
    }
    return 0;
  }
  if (auto written = platform::write_file_atomic(path, text, 0644, {.skip_unchanged = true}); !written) {
    std::fprintf(stderr, "%s\n", written.error().message().c_str());
    return 1;
  }
  return 0;
}

const Command kTsCommands[] = {
    {"ts", "ts [--write FILE | --check FILE]", "the pages' TypeScript types from the field lists and the commands",
     run_ts},
};

}  // namespace

const Family& family_ts() {
  static const Family f{"ts", kTsCommands, {}};
  return f;
}

}  // namespace nuvex::tools::records
