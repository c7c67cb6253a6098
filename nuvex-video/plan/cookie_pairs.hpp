#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::plan {

// The "name=value" pairs of a cookie text as the video tool reports one for a format, walked
// lazily in order: the text is cut at every ";", pieces trimmed of white space; a piece without
// "=", or named (trimmed, any case) path, domain, secure, expires, max-age, version, httponly or
// samesite, is left out; the others come as the trimmed name, "=", the trimmed value.
class CookiePairs {
 public:
  class iterator {
   public:
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const std::string& operator*() const { return current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.done_; }

   private:
    friend class CookiePairs;
    explicit iterator(std::string_view rest) : rest_(rest), more_(true) { advance(); }
    void advance();
    std::string_view rest_;
    bool more_ = false;
    bool done_ = true;
    std::string current_;
  };

  explicit CookiePairs(std::string_view text) : text_(text) {}
  iterator begin() const { return iterator(text_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view text_;
};

inline CookiePairs cookie_pairs(std::string_view text) { return CookiePairs(text); }

// The Cookie header value of a format's cookie text: its pairs joined with "; "; none when no
// pair is left (a text of attributes only).
std::optional<std::string> format_cookie_header(std::string_view text);

}  // namespace nuvex::video::plan
