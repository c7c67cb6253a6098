/*
 * Turns a record type into a table entry that the `read` command can call without knowing the
 * type. Each type gets its own instance of the reading function, and the entry stores its address
 * as a plain function pointer, which lets tables of unrelated types be constexpr arrays. A call
 * reads the text into the record and then writes that record back out, so a failure in either
 * direction ends with 1 and its message on standard error.
 */
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "nuvex-base/json/records.hpp"
#include "tools/vandu-records/family.hpp"

namespace nuvex::tools::records {

template <typename T>
int read_and_print(std::string_view text, bool via_tree, PrintForm form) {
  json::Result<T> r = [&]() -> json::Result<T> {
    if (!via_tree) return json::read_text<T>(text);
    auto tree = json::parse(text);
    // The parse result holds a tree, not a T, so its error has to be wrapped again to fit the
    // lambda's return type.
    if (!tree) return std::unexpected(tree.error());
    return json::read_value<T>(*tree);
  }();
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error().message().c_str());
    return 1;
  }
  json::Result<std::string> out = [&]() -> json::Result<std::string> {
    switch (form) {
      case PrintForm::pretty: return json::write_pretty_text(*r);
      case PrintForm::tree: {
        auto v = json::write_value(*r);
        if (!v) return std::unexpected(v.error());
        return json::to_text(*v);
      }
      // Compact leaves the switch for the shared return below, which also gives a value outside
      // the enumeration a defined result.
      case PrintForm::compact: break;
    }
    return json::write_text(*r);
  }();
  if (!out) {
    std::fprintf(stderr, "%s\n", out.error().message().c_str());
    return 1;
  }
  std::fwrite(out->data(), 1, out->size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

// The entry for `read NAME FILE`: record_entry<IpcInfo>("IpcInfo").
template <typename T>
constexpr RecordEntry record_entry(std::string_view name) {
  return RecordEntry{name, &read_and_print<T>};
}

}  // namespace nuvex::tools::records
