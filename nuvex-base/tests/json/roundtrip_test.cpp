#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"

namespace nuvex::json {
namespace {

// Random trees of every kind: parse(print(v)) gives v back, compact and indented.
class TreeMaker {
 public:
  explicit TreeMaker(std::uint32_t seed) : rng_(seed) {}

  Value make(int depth) {
    int pick = pick_(rng_) % (depth > 6 ? 6 : 8);
    switch (pick) {
      case 0: return Value();
      case 1: return Value(bit() == 1);
      case 2: return Value(std::uniform_int_distribution<std::uint64_t>()(rng_));
      case 3: return Value(-static_cast<std::int64_t>(std::uniform_int_distribution<std::uint64_t>(1, std::uint64_t{1} << 63)(rng_) - 1) - 1);
      case 4: return Value(random_double());
      case 5: return Value(random_string());
      case 6: {
        Array a;
        int n = pick_(rng_) % 5;
        for (int i = 0; i < n; ++i) a.push_back(make(depth + 1));
        return Value(std::move(a));
      }
      default: {
        Object o;
        int n = pick_(rng_) % 5;
        for (int i = 0; i < n; ++i) o.insert_or_assign(random_string(), make(depth + 1));
        return Value(std::move(o));
      }
    }
  }

 private:
  int bit() { return pick_(rng_) & 1; }

  double random_double() {
    for (;;) {
      double d = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(rng_));
      if (std::isfinite(d)) return d;
    }
  }

  std::string random_string() {
    static const char* pieces[] = {"a", "Z", "\"", "\\", "/", "\t", "\n", "\x01", "\x1f", "\x7f", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " ", "key"};
    std::string s;
    int n = pick_(rng_) % 6;
    for (int i = 0; i < n; ++i) s += pieces[static_cast<std::size_t>(pick_(rng_)) % std::size(pieces)];
    return s;
  }

  std::mt19937 rng_;
  std::uniform_int_distribution<int> pick_{0, 1 << 20};
};

TEST(RoundTrip, RandomTreesSurviveCompactAndPrettyText) {
  TreeMaker maker(20261216);
  for (int i = 0; i < 2000; ++i) {
    Value v = maker.make(0);
    for (bool pretty : {false, true}) {
      std::string text = pretty ? to_pretty_text(v) : to_text(v);
      auto back = parse(text);
      ASSERT_TRUE(back.has_value()) << back.error().message() << "\n" << text;
      ASSERT_EQ(*back, v) << text;
    }
  }
}

}  // namespace
}  // namespace nuvex::json
