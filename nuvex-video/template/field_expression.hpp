#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

// What a template field names: "%(upload_date>%Y-%m-%d,title&[{}]|none)s" has the alternatives
// upload_date (with a date format) and title, the replacement "[{}]" and the default "none".
// Everything is a view of the field's text.
namespace nuvex::video::templating {

// One alternative: a field name (trimmed, never empty) and the date format after its first ">"
// (present but possibly empty when there is a ">").
struct TemplateAlternative {
  std::string_view name;
  std::optional<std::string_view> date_format;
  friend bool operator==(const TemplateAlternative&, const TemplateAlternative&) = default;
};

// The alternatives of a field's key part (the text before its "&" and "|"), in order, walked
// lazily: the key is cut at every ",", each piece at its first ">", and pieces whose trimmed name
// is empty are skipped.
class TemplateAlternatives {
 public:
  class iterator {
   public:
    using value_type = TemplateAlternative;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const TemplateAlternative& operator*() const { return current_; }
    const TemplateAlternative* operator->() const { return &current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.done_; }

   private:
    friend class TemplateAlternatives;
    explicit iterator(std::string_view rest) : rest_(rest), more_(true) { advance(); }
    void advance();
    std::string_view rest_;
    bool more_ = false;  // whether `rest_` still holds a piece (an empty one after a last ",")
    bool done_ = true;
    TemplateAlternative current_;
  };

  explicit TemplateAlternatives(std::string_view key) : key_(key) {}
  iterator begin() const { return iterator(key_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view key_;
};

inline TemplateAlternatives template_alternatives(std::string_view key) { return TemplateAlternatives(key); }

// A field's text split: the default after the first "|", the replacement after the first "&" of
// the text before it, and the alternatives of the rest.
struct FieldExpression {
  std::vector<TemplateAlternative> alternatives;
  std::optional<std::string_view> replacement;
  std::optional<std::string_view> fallback;  // the default text
  friend bool operator==(const FieldExpression&, const FieldExpression&) = default;
};

FieldExpression parse_field_expression(std::string_view name);

}  // namespace nuvex::video::templating
