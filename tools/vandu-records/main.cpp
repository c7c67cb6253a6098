// vandu-records: reads JSON files as value trees or as named records and prints them back, or
// prints the exact error. A command family adds itself with one line in the table below.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vandu-records/family.hpp"

// One line per family; family_<name>() is defined in <name>_commands.cpp.
#define VANDU_RECORD_FAMILIES(X) \
  X(json)                        \
  X(record)                      \
  X(endpoint)                    \
  X(engine)                      \
  X(settings)                    \
  X(url)                         \
  X(video)                       \
  X(grabber)                     \
  X(media)                       \
  X(store)                       \
  X(pages)                       \
  X(ts)                          \
  X(tables)

namespace nuvex::tools::records {

#define VANDU_DECLARE(name) const Family& family_##name();
VANDU_RECORD_FAMILIES(VANDU_DECLARE)
#undef VANDU_DECLARE

std::span<const Family* const> families() {
#define VANDU_ENTRY(name) &family_##name(),
  static const Family* const all[] = {VANDU_RECORD_FAMILIES(VANDU_ENTRY)};
#undef VANDU_ENTRY
  return all;
}

bool read_file(std::string_view path, std::string& out, std::string& error) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) {
    error = "cannot open " + std::string(path);
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  out = std::move(buf).str();
  return true;
}

namespace {

void usage() {
  std::fputs("usage: vandu-records COMMAND [ARGS]\n\ncommands:\n", stderr);
  for (const Family* f : families()) {
    for (const Command& c : f->commands) std::fprintf(stderr, "  %-40.*s %.*s\n", int(c.usage.size()), c.usage.data(), int(c.summary.size()), c.summary.data());
  }
}

}  // namespace
}  // namespace nuvex::tools::records

int main(int argc, char** argv) {
  using namespace nuvex::tools::records;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    usage();
    return args.empty() ? 2 : 0;
  }
  for (const Family* f : families()) {
    for (const Command& c : f->commands) {
      if (c.name == args[0]) return c.run(Args(args).subspan(1));
    }
  }
  std::fprintf(stderr, "unknown command: %.*s\n", int(args[0].size()), args[0].data());
  usage();
  return 2;
}
