#pragma once

#include <string_view>

#include "tools/vandu-records/family.hpp"

namespace nuvex::tools::records {

// The three forms of a command that makes a checked-in file: `COMMAND` prints `text`,
// `COMMAND --write FILE` writes it (unchanged files are left alone), `COMMAND --check FILE`
// fails when FILE is not `text`. Other arguments print "usage: vandu-records COMMAND [...]" and
// give 2.
int print_write_or_check(Args args, std::string_view command, std::string_view text);

}  // namespace nuvex::tools::records
