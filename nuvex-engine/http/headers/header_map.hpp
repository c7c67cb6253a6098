#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvex::engine::http {

// An ordered list of header fields; a name may appear several times. Names are stored in lower
// case and compared without regard to case; values are raw bytes.
class HeaderMap {
 public:
  struct Entry {
    std::string name;
    std::string value;
    bool operator==(const Entry&) const = default;
  };

  HeaderMap() = default;
  HeaderMap(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    for (const auto& [name, value] : fields) append(name, std::string(value));
  }

  // Adds a value after every existing one.
  void append(std::string_view name, std::string value);
  // Replaces every value of the name by this one (placed where the first one was, else last).
  void set(std::string_view name, std::string value);
  void remove(std::string_view name);
  // Appends text to the last value (a folded continuation line); nothing when empty.
  void extend_last(std::string_view more) {
    if (!entries_.empty()) entries_.back().value += more;
  }

  bool contains(std::string_view name) const;
  // The first value of the name, or null.
  const std::string* first(std::string_view name) const;
  // Every value of the name, in order.
  std::vector<std::string_view> values(std::string_view name) const;

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

  bool operator==(const HeaderMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace nuvex::engine::http
