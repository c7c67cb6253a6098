// The pages' TypeScript types: `ts` prints them, `ts --write FILE` writes them, `ts --check FILE`
// fails when FILE is not what they are now.
#include <cstdio>
#include <string>

#include "tools/vandu-records/family.hpp"
#include "tools/vandu-records/generated_file.hpp"
#include "tools/vandu-records/page_types.hpp"

namespace nuvex::tools::records {
namespace {

int run_ts(Args args) {
  std::string text, error;
  if (!page_types_text(text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return print_write_or_check(args, "ts", text);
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
