/*
 * Checks three small helpers without running ffmpeg: the mapping of a percentage onto a span, the
 * rewriting of a libvorbis argument and the removal of a file. The first two are driven by tables
 * whose row names become the test names.
 */
#include "nuvex-video/media/ffmpeg_in_span.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

#include "nuvex-video/media/convert/native_vorbis.hpp"
#include "nuvex-video/media/remove_file_quietly.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::video::media {
namespace {

struct FractionCase {
  const char* name;
  std::optional<double> duration;
  std::optional<double> percent;
  std::optional<double> fraction;
};

// GoogleTest finds this by its name and prints the case name in failures instead of the raw bytes
// of the struct.
void PrintTo(const FractionCase& c, std::ostream* os) { *os << c.name; }

class SpanFraction : public ::testing::TestWithParam<FractionCase> {};

TEST_P(SpanFraction, LaysThePercentOntoTheSpan) {
  const auto& c = GetParam();
  // The span is 0.7 long, so 50 percent gives 0.3 + 0.5 * 0.7 = 0.65.
  const auto fraction = span_fraction(c.duration, c.percent, Span{0.3, 1.0});
  // Comparing presence first, and fatally, makes it valid to read both optionals below.
  ASSERT_EQ(fraction.has_value(), c.fraction.has_value());
  if (fraction) {
    EXPECT_DOUBLE_EQ(*fraction, *c.fraction);
  }
}

// Percentages outside 0 to 100 are held at the ends of the span. A missing duration gives no
// fraction even when a percentage is there.
const FractionCase kFractions[] = {
    {"half", 120.0, 50.0, 0.65},
    {"all", 120.0, 100.0, 1.0},
    {"beyond_all_held_at_the_end", 120.0, 150.0, 1.0},
    {"below_nothing_held_at_the_start", 120.0, -10.0, 0.3},
    {"no_percent", 120.0, std::nullopt, std::nullopt},
    {"no_duration", std::nullopt, 50.0, std::nullopt},
    {"no_duration_even_at_the_end", std::nullopt, 100.0, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Records, SpanFraction, ::testing::ValuesIn(kFractions),
                         [](const auto& info) { return std::string(info.param.name); });

struct VorbisCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> patched;
};

void PrintTo(const VorbisCase& c, std::ostream* os) { *os << c.name; }

class NativeVorbis : public ::testing::TestWithParam<VorbisCase> {};

TEST_P(NativeVorbis, PatchesTheFirstLibvorbis) {
  // A copy, because the parameter is const and the function edits the list in place.
  auto args = GetParam().args;
  convert::use_native_vorbis(args);
  EXPECT_EQ(args, GetParam().patched);
}

// One argument becomes five, so whatever follows moves back by four places. Only a whole argument
// equal to libvorbis counts, and only the first: a second one stays, as do libvorbis2 and
// out.libvorbis.
const VorbisCase kVorbis[] = {
    {"ogg_list",
     {"-i", "in.wav", "-c:a", "libvorbis", "-q:a", "5", "out.ogg"},
     {"-i", "in.wav", "-c:a", "vorbis", "-strict", "-2", "-ac", "2", "-q:a", "5", "out.ogg"}},
    {"without_libvorbis", {"-c:a", "libopus", "out.ogg"}, {"-c:a", "libopus", "out.ogg"}},
    {"only_the_first", {"libvorbis", "libvorbis"}, {"vorbis", "-strict", "-2", "-ac", "2", "libvorbis"}},
    {"last_argument", {"-c:a", "libvorbis"}, {"-c:a", "vorbis", "-strict", "-2", "-ac", "2"}},
    {"part_of_an_argument", {"-c:a", "libvorbis2", "out.libvorbis"}, {"-c:a", "libvorbis2", "out.libvorbis"}},
};

INSTANTIATE_TEST_SUITE_P(Lists, NativeVorbis, ::testing::ValuesIn(kVorbis),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveFileQuietly, RemovesAFileAndIgnoresAMissingOne) {
  auto dir = testing::fixtures::TempDir::create("remove-quietly");
  ASSERT_TRUE(dir) << dir.error();
  const auto file = *dir / "out.nuvextmp.mp4";
  std::ofstream(file) << "partial";
  remove_file_quietly(file);
  EXPECT_FALSE(std::filesystem::exists(file));
  // The file is already gone here, and in the next call its folder does not exist either. Neither
  // may throw.
  remove_file_quietly(file);
  remove_file_quietly(*dir / "never" / "there.mp4");
}

}  // namespace
}  // namespace nuvex::video::media
