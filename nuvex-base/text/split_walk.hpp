#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace nuvex::text {

// A lazy walk over the pieces of a text cut at every `Separator` (leading, trailing and doubled
// separators give empty pieces): each piece goes through `Convert` (a function from a piece to an
// optional value), and the values it gives are yielded in order. The text must outlive the walk.
template <typename Value, auto Convert, char Separator>
class SplitWalk {
 public:
  class iterator {
   public:
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const Value& operator*() const { return *current_; }
    const Value* operator->() const { return &*current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return !it.current_; }

   private:
    friend class SplitWalk;
    explicit iterator(std::string_view rest) : rest_(rest), more_(true) { advance(); }
    void advance() {
      current_.reset();
      while (more_ && !current_) {
        const std::size_t cut = rest_.find(Separator);
        const std::string_view piece = rest_.substr(0, cut);
        more_ = cut != std::string_view::npos;
        rest_ = more_ ? rest_.substr(cut + 1) : std::string_view{};
        current_ = Convert(piece);
      }
    }
    std::string_view rest_;
    bool more_ = false;  // whether `rest_` still holds a piece (an empty one after a last separator)
    std::optional<Value> current_;
  };

  explicit SplitWalk(std::string_view text) : text_(text) {}
  iterator begin() const { return iterator(text_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::string_view text_;
};

}  // namespace nuvex::text
