// The record family: reads a file as any record that a family lists.
#include <cstdio>
#include <string>

#include "tools/vandu-records/family.hpp"

namespace nuvex::tools::records {
namespace {

constexpr const char* read_usage = "usage: vandu-records read [--pretty|--tree] [--via-tree] RECORD FILE\n";

// Searches the families in the order of families() and returns the first exact match, or null. The
// pointer refers to the family's own table entry, not to a copy.
const RecordEntry* find_record(std::string_view name) {
  for (const Family* f : families()) {
    for (const RecordEntry& r : f->records) {
      if (r.name == name) return &r;
    }
  }
  return nullptr;
}

// Flags and names may be mixed in any order, and the later of --pretty and --tree wins: `--pretty
// --tree` prints the tree form.
int run_read(Args args) {
  PrintForm form = PrintForm::compact;
  bool via_tree = false;
  std::string_view positional[2];
  int n = 0;
  for (std::string_view a : args) {
    if (a == "--pretty") {
      form = PrintForm::pretty;
    } else if (a == "--tree") {
      form = PrintForm::tree;
    } else if (a == "--via-tree") {
      // Separate from --tree: this flag changes how the text is read, --tree how the record is
      // printed, and both may be given.
      via_tree = true;
    } else if (n < 2 && !a.starts_with("--")) {
      positional[n++] = a;
    } else {
      std::fputs(read_usage, stderr);
      return 2;
    }
  }
  if (n != 2) {
    std::fputs(read_usage, stderr);
    return 2;
  }
  // The name is looked up before the file is opened, so an unknown record gives 2 even when FILE
  // is missing too.
  const RecordEntry* entry = find_record(positional[0]);
  if (entry == nullptr) {
    std::fprintf(stderr, "unknown record: %.*s (see `vandu-records records`)\n", int(positional[0].size()), positional[0].data());
    return 2;
  }
  std::string text, error;
  if (!read_file(positional[1], text, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return entry->read(text, via_tree, form);
}

// Prints one line per record in the order find_record searches, for example "Login", a tab and
// "(grabber)".
int run_records(Args) {
  for (const Family* f : families()) {
    for (const RecordEntry& r : f->records) std::printf("%.*s\t(%.*s)\n", int(r.name.size()), r.name.data(), int(f->name.size()), f->name.data());
  }
  return 0;
}

const Command kRecordCommands[] = {
    {"read", "read [--pretty|--tree] [--via-tree] RECORD FILE",
     "read FILE as RECORD (from text, or through a value tree) and print it, or the exact error", run_read},
    {"records", "records", "list the records `read` knows", run_records},
};

}  // namespace

const Family& family_record() {
  static const Family f{"record", kRecordCommands, {}};
  return f;
}

}  // namespace nuvex::tools::records
