#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A command family of vandu-records: the commands it adds and the records it can read. Each
// family lives in its own <name>_commands.cpp and is listed once in main.cpp.
namespace nuvex::tools::records {

using Args = std::span<const std::string_view>;

struct Command {
  std::string_view name;
  std::string_view usage;    // "json [--pretty] FILE"
  std::string_view summary;  // one line for the help text
  int (*run)(Args args);     // the arguments after the command name; returns the exit code
};

// How `read` prints a record it has read.
enum class PrintForm {
  compact,   // compact text in field order
  pretty,    // indented text in field order
  tree,      // written as a value tree, then printed compact (keys in byte order)
};

// A record that `read RECORD FILE` can read; made by record_entry<T>() in record_entry.hpp.
struct RecordEntry {
  std::string_view name;
  // Reads `text` (through a value tree first when `via_tree`) and prints it in `form` to
  // standard output, or the exact error to standard error; returns the exit code.
  int (*read)(std::string_view text, bool via_tree, PrintForm form);
};

struct Family {
  std::string_view name;
  std::span<const Command> commands;
  std::span<const RecordEntry> records;
};

// Every family, in the order main.cpp lists them.
std::span<const Family* const> families();

// The whole content of a file, or an error text.
bool read_file(std::string_view path, std::string& out, std::string& error);

}  // namespace nuvex::tools::records
