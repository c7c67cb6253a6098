/*
 * Builds short JPEG byte strings in memory and checks which orientation is read from them. The
 * helpers nest: tiff makes the directory block, exif_payload puts the Exif signature before it,
 * segment adds marker and length, and jpeg sets the segments between start and end of image. Sound
 * heads must give the value of tag 0x0112, and damaged ones must give no value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/media/probe/jpeg_orientation.hpp"

// The EXIF orientation walk on hand-made JPEG heads, one row per fault.
namespace nuvex::video::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v in the byte order asked for: 0x0112 becomes 12 01 when little and 01 12 otherwise.
void put16(Bytes& b, std::uint16_t v, bool little) {
  if (little) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
  } else {
    b.push_back(v >> 8);
    b.push_back(v & 0xFF);
  }
}
// The order of the two halves has to follow the byte order as well: 8 becomes 08 00 00 00 when
// little and 00 00 00 08 otherwise.
void put32(Bytes& b, std::uint32_t v, bool little) {
  if (little) {
    put16(b, v & 0xFFFF, true);
    put16(b, v >> 16, true);
  } else {
    put16(b, v >> 16, false);
    put16(b, v & 0xFFFF, false);
  }
}

// A TIFF block whose first directory holds `entries` (tag, value) pairs; `count` overrides the
// stated number of entries.
Bytes tiff(bool little, const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries,
           std::optional<std::uint16_t> count = {}) {
  // II stands for little-endian and MM for big-endian, so these two bytes must agree with the flag
  // passed to put16 and put32 below.
  Bytes b{static_cast<std::uint8_t>(little ? 'I' : 'M'), static_cast<std::uint8_t>(little ? 'I' : 'M')};
  put16(b, 42, little);
  // Offset of the first directory, counted from the start of the block: 2 bytes of order mark, 2
  // for the 42 and 4 for this field make 8, so the directory follows at once.
  put32(b, 8, little);
  put16(b, count.value_or(static_cast<std::uint16_t>(entries.size())), little);
  for (const auto& [tag, value] : entries) {
    put16(b, tag, little);
    put16(b, 3, little);  // SHORT
    // One value of two bytes fits into the entry's four-byte value field, so it is written there
    // with two bytes of padding. Each entry is 2 + 2 + 4 + 4 = 12 bytes long.
    put32(b, 1, little);
    put16(b, value, little);
    put16(b, 0, little);
  }
  return b;
}

Bytes segment(std::uint8_t marker, const Bytes& payload) {
  Bytes b{0xFF, marker};
  // The length counts its own two bytes but not the marker, so a payload of 14 bytes states 16. It
  // is big-endian whatever order the TIFF block inside uses.
  put16(b, static_cast<std::uint16_t>(payload.size() + 2), false);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes exif_payload(const Bytes& block) {
  Bytes p{'E', 'x', 'i', 'f', 0, 0};
  p.insert(p.end(), block.begin(), block.end());
  return p;
}

Bytes jpeg(const std::vector<Bytes>& segments) {
  Bytes b{0xFF, 0xD8};
  for (const Bytes& s : segments) b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

TEST(JpegExifOrientation, ReadsTheTagInEitherByteOrder) {
  EXPECT_EQ(jpeg_exif_orientation(jpeg({segment(0xE1, exif_payload(tiff(true, {{0x0112, 6}})))})), 6);
  EXPECT_EQ(jpeg_exif_orientation(jpeg({segment(0xE1, exif_payload(tiff(false, {{0x0112, 3}})))})), 3);
  // An APP0 before it is walked past, and the first orientation entry decides.
  EXPECT_EQ(jpeg_exif_orientation(jpeg({segment(0xE0, Bytes(14, 'j')),
                                        segment(0xE1, exif_payload(tiff(false, {{0x010F, 1}, {0x0112, 8}, {0x0112, 2}})))})),
            8);
}

TEST(JpegExifOrientation, FaultsGiveNone) {
  const Bytes good_block = tiff(true, {{0x0112, 6}});
  Bytes truncated_ifd = good_block;
  // Keeps the header of 8, the entry count of 2 and the first 6 of the entry's 12 bytes, so the
  // directory still states one entry that the block cannot hold.
  truncated_ifd.resize(8 + 2 + 6);  // the entry's value bytes are cut off
  // The Exif segment is sound but comes after 0xDA, where the compressed picture data begins. The
  // walk has to end there, or it would return 6.
  Bytes late = jpeg({segment(0xDA, Bytes(4, 0)), segment(0xE1, exif_payload(good_block))});
  // A length of 1 is less than the length field itself takes. The good segment behind it would
  // give 6 if the walk stepped over the bad one and went on.
  Bytes short_length = jpeg({{0xFF, 0xE1, 0x00, 0x01}, segment(0xE1, exif_payload(good_block))});
  Bytes not_ff = jpeg({{0x00, 0xE1, 0x00, 0x04, 0, 0}});
  // States 0x1000, which is 4096 bytes, while only two bytes follow the length.
  Bytes beyond_end = Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x10, 0x00, 'E', 'x'};
  const std::vector<std::pair<std::string, Bytes>> rows = {
      {"empty", {}},
      {"no start of image", Bytes{0xFF, 0xD9, 0xFF, 0xE1, 0, 2, 0, 0}},
      {"no Exif segment", jpeg({segment(0xE0, Bytes(14, 'j'))})},
      {"Exif without its zero bytes", jpeg({segment(0xE1, Bytes{'E', 'x', 'i', 'f', 'x', 0, 'I', 'I'})})},
      {"start of scan before the Exif segment", late},
      {"segment length below 2", short_length},
      {"marker without FF", not_ff},
      {"segment beyond the bytes", beyond_end},
      {"truncated directory", jpeg({segment(0xE1, exif_payload(truncated_ifd))})},
      {"no entries", jpeg({segment(0xE1, exif_payload(tiff(true, {})))})},
      {"value 9", jpeg({segment(0xE1, exif_payload(tiff(true, {{0x0112, 9}})))})},
      {"value 0", jpeg({segment(0xE1, exif_payload(tiff(true, {{0x0112, 0}})))})},
      {"byte order mixed", jpeg({segment(0xE1, exif_payload(Bytes{'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0}))})},
      {"directory offset beyond the block", jpeg({segment(0xE1, exif_payload(Bytes{'I', 'I', 42, 0, 200, 0, 0, 0}))})},
  };
  for (const auto& [name, bytes] : rows) EXPECT_EQ(jpeg_exif_orientation(bytes), std::nullopt) << name;
}

TEST(JpegExifOrientation, LooksAtNoMoreThan64Entries) {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> entries(64, {0x010F, 1});
  // The orientation is now the 65th entry, one past the limit. Erasing one filler below makes it
  // the 64th, which is still read.
  entries.push_back({0x0112, 6});
  EXPECT_EQ(jpeg_exif_orientation(jpeg({segment(0xE1, exif_payload(tiff(true, entries)))})), std::nullopt);
  entries.erase(entries.begin());
  EXPECT_EQ(jpeg_exif_orientation(jpeg({segment(0xE1, exif_payload(tiff(true, entries)))})), 6);
}

TEST(ReadJpegOrientation, AMissingFileGivesNone) {
  EXPECT_EQ(read_jpeg_orientation("/nonexistent/vandu/photo.jpg"), std::nullopt);
}

}  // namespace
}  // namespace nuvex::video::media
