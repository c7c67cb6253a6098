/*
 * Handles commands whose output is also kept in a file: one call prints the text, writes it, or
 * compares it with the file on disk. The result is the exit code: 0 for success, 1 for a stale
 * file or a failed write, 2 for wrong arguments.
 */
#include "tools/vandu-records/generated_file.hpp"

#include <cstdio>
#include <string>

#include "nuvex-base/platform/atomic_file.hpp"

namespace nuvex::tools::records {

int print_write_or_check(Args args, std::string_view command, std::string_view text) {
  const std::string name(command);
  if (!(args.empty() || (args.size() == 2 && (args[0] == "--write" || args[0] == "--check")))) {
    std::fprintf(stderr, "usage: vandu-records %s [--write FILE | --check FILE]\n", name.c_str());
    return 2;
  }
  if (args.empty()) {
    // No newline is added, so the printed bytes are the same ones that --write stores and --check
    // compares.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::string path(args[1]);
  if (args[0] == "--check") {
    std::string current, error;
    // A file that cannot be read counts as stale too, so a missing FILE gets the same advice and
    // the text in `error` is not shown.
    if (!read_file(path, current, error) || current != text) {
      std::fprintf(stderr, "%s is stale: run `vandu-records %s --write %s`\n", path.c_str(), name.c_str(),
                   path.c_str());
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

}  // namespace nuvex::tools::records
