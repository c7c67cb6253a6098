/*
 * Checks how zip entries are read, from whole fixture archives down to single decoder steps. The
 * table tests go through read_all_entries, while the decoder tests take one entry's raw bytes with
 * first_raw_entry and push them through decode in chosen step sizes. Tests that need damage change
 * a copy of that raw entry, so the fixtures stay as they are. The last tests look at names and
 * attributes and decode no data.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/zipdir/entry_decoder.hpp"
#include "nuvex-engine/zipdir/entry_reader.hpp"
#include "nuvex-engine/zipdir/zip_entry.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"
#include "support/zip_files.hpp"

namespace nuvex::engine::zipdir {
namespace {

using test::zip_fixture;

struct DataCase {
  const char* fixture;
  std::optional<EntryError> error;  // of the first entry that fails; none: all read
  std::string first;                // the first entry's data when all are read
};

// GoogleTest prints a parameter through this operator, so a failing row shows its fixture's name.
std::ostream& operator<<(std::ostream& out, const DataCase& c) { return out << c.fixture; }

// A row with an error expects the whole read to fail with it, and its empty text is not compared.
// In a row without one, the empty text means that the first entry has no data.
const DataCase kDataCases[] = {
    {"deflate_spare_bytes.zip", std::nullopt, "spare bytes follow the deflate stream\n"},
    {"inflates_past_size.zip", EntryError::TooLong, ""},
    {"empty_stored_entry.zip", std::nullopt, ""},
    {"encrypted_entry.zip", EntryError::Encrypted, ""},
    {"unsupported_method.zip", EntryError::UnsupportedMethod, ""},
    {"third_entry_corrupt.zip", EntryError::Checksum, ""},
    {"zip64_record_far_from_tail.zip", std::nullopt, "a"},
    {"tool_release.zip", std::nullopt, ""},
};

class EntryData : public ::testing::TestWithParam<DataCase> {};

// One failing entry fails the whole archive: the result is then the error's text alone, without
// the entries read before it.
TEST_P(EntryData, EveryEntryIsReadOrTheFirstBadOneSaysWhy) {
  const DataCase& c = GetParam();
  auto contents = test::read_all_entries(zip_fixture(c.fixture));
  if (c.error) {
    ASSERT_FALSE(contents.has_value());
    EXPECT_EQ(contents.error(), error_text(*c.error));
    return;
  }
  ASSERT_TRUE(contents.has_value()) << contents.error();
  ASSERT_FALSE(contents->empty());
  if (std::string(c.fixture) == "deflate_spare_bytes.zip") {
    EXPECT_EQ(contents->at(0).size(), std::string(c.first).size() * 20);
    EXPECT_EQ(contents->at(0).substr(0, std::string(c.first).size()), c.first);
  } else {
    EXPECT_EQ(contents->at(0), c.first);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EntryData, ::testing::ValuesIn(kDataCases));

// The entry's raw data, as read_entry would feed it, from the first listed entry of a fixture.
struct RawEntry {
  ZipEntry entry;
  std::string data;
};
// Here the compressed bytes are taken as stored, with no decoding. The entry is copied into the
// result because the listing it refers to ends with this function.
RawEntry first_raw_entry(const char* fixture) {
  test::OpenFile file(zip_fixture(fixture));
  FileSource source(file.fd());
  auto entries = list_zip(source, file.size());
  EXPECT_TRUE(entries.has_value());
  const ZipEntry& entry = entries->at(0);
  auto offset = entry_data_offset(source, entry);
  EXPECT_TRUE(offset.has_value());
  // The string gets its full size first, since read_at writes into the span it is given.
  std::string data(entry.compressed_size, '\0');
  source.read_at(*offset, std::as_writable_bytes(std::span(data.data(), data.size())));
  return {entry, data};
}

// Feeds `chunk` input bytes a step into an output of `out` bytes; the data, or the failure.
std::expected<std::string, EntryError> decode(const RawEntry& raw, std::size_t chunk, std::size_t out) {
  EntryDecoder decoder(raw.entry);
  std::string produced;
  std::vector<std::byte> buffer(out);
  auto input = std::as_bytes(std::span(raw.data.data(), raw.data.size()));
  // The chunk must not be zero, or the position would stand still. Twelve bytes in chunks of five
  // go in as 5, 5 and 2. An entry without data skips the loop, and finish alone decides.
  for (std::size_t at = 0; at < input.size(); at += chunk) {
    auto piece = input.subspan(at, std::min(chunk, input.size() - at));
    EntryDecoder::Progress step;
    // A full output buffer may mean that more is waiting inside the decoder, so the step is
    // repeated even when the input is used up. With a one-byte buffer, input that yields three
    // bytes fills it three times, and a step that produces nothing ends the loop.
    do {
      auto made = decoder.step(piece, buffer);
      if (!made) return std::unexpected(made.error());
      step = *made;
      piece = piece.subspan(step.consumed);
      produced.append(reinterpret_cast<const char*>(buffer.data()), step.produced);
    } while (!piece.empty() || step.produced == buffer.size());
  }
  // Input that ends too early is no reason to stop in the loop above, so the result counts as good
  // after finish has agreed.
  if (auto done = decoder.finish(); !done) return std::unexpected(done.error());
  return produced;
}

// The comparison covers failures as well as data: an entry that inflates past its size must give
// the same error at every step size. Tiny buffers make the decoder stop and resume in the middle
// of its work, which a 64 KiB buffer may never do.
TEST(EntryDecoder, OneByteAtATimeGivesWhatWholeBuffersGive) {
  for (const char* fixture : {"deflate_spare_bytes.zip", "inflates_past_size.zip", "empty_stored_entry.zip",
                              "comment_65535_bytes.zip", "zip64_record_before_locator.zip"}) {
    SCOPED_TRACE(fixture);
    RawEntry raw = first_raw_entry(fixture);
    auto whole = decode(raw, 64 * 1024, 64 * 1024);
    EXPECT_EQ(decode(raw, 1, 1), whole);
    EXPECT_EQ(decode(raw, 1, 7), whole);
    EXPECT_EQ(decode(raw, 5, 1), whole);
  }
}

TEST(EntryDecoder, DataCutShortOrDamagedFailsTheCompletionTestOrTheStep) {
  RawEntry raw = first_raw_entry("deflate_spare_bytes.zip");
  RawEntry cut = raw;
  cut.data.resize(cut.data.size() / 2);
  EXPECT_EQ(decode(cut, 8192, 8192).error(), EntryError::Truncated);
  RawEntry garbage = raw;
  // Deflate reads the lowest bits first: in 0xFF the first bit marks the last block and the next
  // two, both set, are the reserved type.
  garbage.data = std::string(64, '\xFF');  // an invalid block type
  EXPECT_EQ(decode(garbage, 8192, 8192).error(), EntryError::DamagedData);
  RawEntry wrong_crc = raw;
  // Flipping one bit makes the expected checksum differ while the data stays intact, so the
  // decoding itself has nothing to fail on.
  wrong_crc.entry.crc32 ^= 1;
  EXPECT_EQ(decode(wrong_crc, 8192, 8192).error(), EntryError::Checksum);
}

TEST(EnclosedName, KeepsOnlyPathsThatStayInsideTheirFolder) {
  struct Case {
    std::string stored;
    std::optional<std::string> enclosed;
  };
  // In "a/../b" the step up cancels "a" and leaves "b"; in "a/../../x" the second one would leave
  // the folder, so there is no name. The name with a null byte gives its length, as the literal
  // would otherwise end at the null. "\x81" stands apart from "ber" because b and e are hex digits
  // and would join the escape.
  const Case cases[] = {
      {"a/b.txt", "a/b.txt"},
      {"a\\b.txt", "a/b.txt"},
      {"a/./b//c", "a/b/c"},
      {"a/../b", "b"},
      {"pkg/doc/", "pkg/doc"},
      {"../x", std::nullopt},
      {"a/../../x", std::nullopt},
      {"..\\x", std::nullopt},
      {"/abs", std::nullopt},
      {"\\abs", std::nullopt},
      {"C:x", std::nullopt},
      {"c:\\x", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"ab:c", "ab:c"},  // only a letter and a colon make a drive
      {"..x/y", "..x/y"},
      {"\x81" "ber", "\xC3\xBC" "ber"},  // code page 437 without the UTF-8 flag
  };
  for (const Case& c : cases) {
    ZipEntry entry;
    entry.stored_name = c.stored;
    EXPECT_EQ(enclosed_name(entry), c.enclosed) << c.stored;
  }
}

TEST(ZipEntryFacts, UnixModesLinksAndFoldersComeFromAUnixHostsAttributes) {
  auto listed = test::list_file(zip_fixture("unix_modes.zip"));
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 4U);
  // The octal value is a regular file (0100000) with the set-user-ID bit (04000) and permissions
  // 0755.
  EXPECT_EQ(unix_mode(listed->at(0)), 0104755U);
  EXPECT_FALSE(is_symlink(listed->at(0)));
  EXPECT_TRUE(is_symlink(listed->at(2)));
  EXPECT_TRUE(is_folder(listed->at(3)));
  EXPECT_FALSE(is_folder(listed->at(0)));
  ZipEntry dos = listed->at(0);
  // The host system is in the upper byte, which is 0 for the value 20. The attributes stay as they
  // were, so the host alone makes the mode disappear.
  dos.version_made_by = 20;  // MS-DOS: the high attribute bits mean nothing
  EXPECT_EQ(unix_mode(dos), std::nullopt);
}

}  // namespace
}  // namespace nuvex::engine::zipdir
