/*
 * Checks the listing of local archives, from the search for the end record to the parsed names,
 * together with the number of reads it takes. A table of fixtures covers which archives are listed
 * and which are refused. Single tests then follow the corrected offsets, the exact reads and the
 * size limit. The last group calls the end record search and the directory parser directly on
 * records built by hand, to reach values the fixtures do not hold.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-engine/zipdir/central_directory.hpp"
#include "nuvex-engine/zipdir/end_record.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"
#include "nuvex-engine/zipdir/zip_listing.hpp"
#include "support/zip_files.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::engine::zipdir {
namespace {

using test::list_file;
using test::zip_fixture;

struct ListingCase {
  const char* fixture;
  std::optional<ZipDirError> error;    // none: listed
  std::vector<std::string> names;      // the listed names, in order
  std::uint64_t reads = 0;             // reads of the source; 0: not checked
};

// Lets the test framework print a case as its fixture name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ListingCase& c) { return out << c.fixture; }

// Gives e0.txt up to the name before `n`, so `ten_names(9)` ends at e8.txt.
std::vector<std::string> ten_names(std::size_t n) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i) names.push_back("e" + std::to_string(i) + ".txt");
  return names;
}

// An entry with an empty name is kept in the list. A directory with fewer headers than stated is
// listed as far as it goes, and junk after the last one is ignored, but a signature missing in the
// middle refuses the archive.
const ListingCase kListingCases[] = {
    {"comment_65535_bytes.zip", std::nullopt, {"a.txt"}, 1},
    {"false_signature_in_comment.zip", std::nullopt, {"real.txt"}, 1},
    {"shorter_than_end_record.zip", ZipDirError::NoEndRecord, {}},
    {"no_end_record.zip", ZipDirError::NoEndRecord, {}},
    {"empty_archive.zip", std::nullopt, {}, 1},
    {"stub_prefix.zip", std::nullopt, {"first.txt", "second.txt"}, 1},
    {"disk_number_1.zip", ZipDirError::MultiDisk, {}},
    {"three_disks_zip64.zip", ZipDirError::MultiDisk, {}},
    // The record in front of the locator is in the tail: no read beyond it.
    {"zip64_record_before_locator.zip", std::nullopt, {"a.txt", "b.txt"}, 1},
    // Elsewhere, before the tail: the 56-byte record, then the directory in front of the tail.
    {"zip64_record_far_from_tail.zip", std::nullopt, {"a.txt", "b.txt"}, 3},
    {"names.zip", std::nullopt, {"dir/file.txt", "abs/x", "", "\xC3\xBC" "ber.txt", "plain.txt", "\xC3\xBCn\xC3\xAF.txt"}},
    {"stated_10_holds_9.zip", std::nullopt, ten_names(9)},
    {"ten_then_junk.zip", std::nullopt, ten_names(10)},
    {"fifth_signature_missing.zip", ZipDirError::Malformed, {}},
};

class ZipListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ZipListing, ListsOrRefusesAsTheArchiveDeserves) {
  const ListingCase& c = GetParam();
  ReadTally tally;
  auto listed = list_file(zip_fixture(c.fixture), &tally);
  if (c.error) {
    ASSERT_FALSE(listed.has_value());
    // A refusal must come from the archive and not from a failed read, so the alternative is
    // checked before its value is compared.
    ASSERT_TRUE(std::holds_alternative<ZipDirError>(listed.error()));
    EXPECT_EQ(std::get<ZipDirError>(listed.error()), *c.error);
    return;
  }
  ASSERT_TRUE(listed.has_value());
  std::vector<std::string> names;
  for (const ZipEntry& e : *listed) names.push_back(e.name);
  EXPECT_EQ(names, c.names);
  // Rows that leave the number out have 0 here, which cannot be a real count for a listed archive.
  if (c.reads != 0) {
    EXPECT_EQ(tally.reads, c.reads);
  }
}

// The prefix names this suite Fixtures/ZipListing, which keeps it apart from the plain ZipListing
// tests below.
INSTANTIATE_TEST_SUITE_P(Fixtures, ZipListing, ::testing::ValuesIn(kListingCases));

TEST(ZipListing, AStubInFrontMovesEveryLocalOffsetOntoItsRealHeader) {
  test::OpenFile file(zip_fixture("stub_prefix.zip"));
  FileSource source(file.fd());
  std::string bytes(file.size(), '\0');
  ASSERT_EQ(source.read_at(0, std::as_writable_bytes(std::span(bytes.data(), bytes.size()))), file.size());
  // The second argument is the file offset of the first byte given: 0, because the whole file was
  // read.
  auto search = locate_central_directory(bytes, 0);
  ASSERT_TRUE(search.has_value());
  // The stub is 1,000 bytes long. The stored offsets do not count it, so an entry stored at 0
  // really starts at 1,000.
  EXPECT_EQ(std::get<CentralDirectoryLocation>(*search).prefix, 1000U);
  auto listed = list_zip(source, file.size());
  ASSERT_TRUE(listed.has_value());
  // Each listed offset must already include the stub, so the four bytes found there are a local
  // header's signature.
  for (const ZipEntry& e : *listed) EXPECT_EQ(bytes.substr(e.local_header_offset, 4), "PK\x03\x04") << e.name;
  // Reading the data as well shows that the entry reader takes the listed offsets as they are;
  // adding the prefix a second time would miss the header.
  auto contents = test::read_all_entries(zip_fixture("stub_prefix.zip"));
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->at(0), "first\n");
}

TEST(ZipListing, TheZip64RecordOutsideTheTailCostsOneReadOfFiftySixBytes) {
  // Passes reads on to a real file source and keeps the offset and length of each request.
  struct Counting final : ByteSource {
    FileSource inner;
    std::vector<std::pair<std::uint64_t, std::size_t>> reads;
    explicit Counting(int fd) : inner(fd) {}
    std::optional<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> into) override {
      // Notes the length asked for, before the read, so a short or failed read is recorded as
      // well.
      reads.emplace_back(offset, into.size());
      return inner.read_at(offset, into);
    }
  };
  test::OpenFile file(zip_fixture("zip64_record_far_from_tail.zip"));
  Counting source(file.fd());
  ASSERT_TRUE(list_zip(source, file.size()).has_value());
  ASSERT_EQ(source.reads.size(), 3U);
  EXPECT_EQ(source.reads[0].first, file.size() - kRemoteTailLength);
  EXPECT_EQ(source.reads[1].second, kZip64EndRecordLength);
  // The file ends with the record, 70,000 other bytes, the locator and the end record: 56 + 70,000
  // + 20 + 22 puts the record 70,098 bytes before the end. That is in front of the tail, which is
  // why it needs a read of its own.
  EXPECT_EQ(source.reads[1].first + kZip64EndRecordLength + 70'000 + kZip64LocatorLength + kEndRecordLength, file.size());
}

TEST(ZipListing, ADirectoryOfSixteenMibIsListedAndOneByteMoreIsTooLarge) {
  auto dir = testing::fixtures::TempDir::create("zipdir");
  ASSERT_TRUE(dir.has_value());
  const auto at_limit = dir->path() / "at_limit.zip";
  const auto over = dir->path() / "over.zip";
  test::write_bytes(at_limit, test::archive_with_directory_of(kLargestDirectory));
  // The extra byte goes into the last name, so both archives have 16,384 entries and differ only
  // in the directory's size.
  test::write_bytes(over, test::archive_with_directory_of(kLargestDirectory + 1));
  ReadTally tally;
  auto listed = list_file(at_limit, &tally);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->size(), kLargestDirectory / 1024);
  EXPECT_EQ(tally.reads, 2U);  // the tail, then only the directory's part in front of it
  // The directory and the 22-byte end record are the whole file, so this total means that no byte
  // was read twice.
  EXPECT_EQ(tally.bytes, kLargestDirectory + kEndRecordLength);
  auto refused = list_file(over);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(std::get<ZipDirError>(refused.error()), ZipDirError::TooLarge);
}

// The searches on their own, where the fixtures cannot show a rule.
TEST(EndRecordSearch, RefusesOffsetsBeyondTheRecordAndAnEndRecordAtZeroIsClassic) {
  // The literals hold zero bytes, so each is given its length; without it the string would stop at
  // the first zero.
  std::string record("PK\x05\x06", 4);
  record += std::string(8, '\0');
  record += std::string("\x10\0\0\0\x10\0\0\0", 8);  // 16 bytes at offset 16: past the record at 0
  record += std::string(2, '\0');
  auto search = locate_central_directory(record, 0);
  ASSERT_FALSE(search.has_value());
  EXPECT_EQ(search.error(), ZipDirError::Malformed);
  // A ZIP64 record cut short, or past 64 bits.
  EXPECT_EQ(parse_zip64_end_record(std::string("PK\x06\x06", 4) + std::string(30, '\0'), 100).error(),
            ZipDirError::Malformed);
  // The record is a full 56 bytes, with the size at 40 and the offset at 48. Added together they
  // pass 64 bits, and the parser must notice this rather than go on with the wrapped sum.
  std::string far("PK\x06\x06", 4);
  far += std::string(36, '\0');
  far += std::string(8, '\xFF');  // size
  far += std::string(8, '\x01');  // offset
  EXPECT_EQ(parse_zip64_end_record(far, 1000).error(), ZipDirError::Malformed);
}

TEST(EndRecordSearch, AZip64RecordNotInTheBytesIsAskedForAtTheLocatorsOffset) {
  std::string tail;
  // A ZIP64 locator of 20 bytes: signature, disk number, the record's offset and the number of
  // disks. It stands directly in front of the end record, where the search expects it.
  tail += std::string("PK\x06\x07", 4) + std::string(4, '\0');
  tail += std::string("\x40\x42\x0F\0\0\0\0\0", 8);  // record at 1,000,000
  tail += std::string("\x01\0\0\0", 4);
  // Fields full of 0xFF tell the reader to take the values from the ZIP64 record.
  tail += std::string("PK\x05\x06", 4) + std::string(18, '\xFF');
  // The comment length must go back to 0, or the record would claim 65,535 bytes that do not
  // follow it.
  tail[tail.size() - 2] = tail[tail.size() - 1] = '\0';  // no comment
  // These bytes start at 2,000,000 and the record lies at 1,000,000, so the search cannot parse it
  // and returns a request for it instead of an error.
  auto search = locate_central_directory(tail, 2'000'000);
  ASSERT_TRUE(search.has_value());
  EXPECT_EQ(std::get<Zip64RecordRequest>(*search).offset, 1'000'000U);
}

TEST(CentralDirectory, AHeaderCutShortOrAMissingZip64ValueIsMalformed) {
  CentralDirectoryLocation one{0, 0, 1, 0};
  std::string header("PK\x01\x02", 4);
  header += std::string(30, '\0');  // 34 bytes: the name length fields are there, the rest is not
  EXPECT_EQ(read_central_directory(header, one).error(), ZipDirError::Malformed);
  // One byte less cuts through the comment length at 32 and 33, so even the length fields may not
  // be read unchecked.
  EXPECT_EQ(read_central_directory(header.substr(0, 33), one).error(), ZipDirError::Malformed);

  std::string zip64("PK\x01\x02", 4);
  zip64 += std::string(16, '\0');
  zip64 += std::string(8, '\xFF');           // both sizes say "see the ZIP64 field"
  zip64 += std::string("\0\0\x0C\0\0\0", 6);  // no name, 12 bytes of extra, no comment
  zip64 += std::string(12, '\0');
  // The extra field holds one 8-byte value, but two sizes were marked as stored there, which takes
  // 16 bytes. The second must not be read from beyond the field.
  zip64 += std::string("\x01\0\x08\0", 4) + std::string(8, '\x07');  // only the first value
  EXPECT_EQ(read_central_directory(zip64, one).error(), ZipDirError::Malformed);
}

}  // namespace
}  // namespace nuvex::engine::zipdir
