/*
 * Checks read_media_index, which takes the first bytes of an MP4 or WebM stream and perhaps its
 * total size, and answers with a MediaIndex, a NeedMore or a NoIndex. The streams are put together
 * from small boxes and elements, so the expected offsets are sums of the same pieces' sizes.
 * read_cases() builds the table that two tests share: one compares the answer for the row's whole
 * prefix, the other replays the readable rows at each shorter length. A separate test covers
 * ebml_children. The PrintTo overloads make failed comparisons readable.
 */
#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "nuvex-video/index/media_index.hpp"
#include "nuvex-video/tests/index/media_bytes.hpp"

namespace nuvex::video::index {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print.
void PrintTo(const MediaIndexEntry& entry, std::ostream* out) {
  *out << "{" << entry.start_time << "-" << entry.end_time << " s, " << entry.start_offset << "-" << entry.end_offset << "}";
}
void PrintTo(const MediaIndex& index, std::ostream* out) {
  *out << "Ready(init " << index.init.size() << " bytes, entries";
  // The comma expression writes the separating space while the argument is evaluated, so the space
  // comes out before the entry.
  for (const auto& entry : index.entries) PrintTo(entry, (*out << " ", out));
  *out << ")";
}
void PrintTo(const NeedMore& more, std::ostream* out) { *out << "NeedMore " << more.bytes; }
void PrintTo(const NoIndex& failed, std::ostream* out) { *out << "Failed " << failed.reason; }
void PrintTo(const MediaIndexRead& read, std::ostream* out) {
  std::visit([out](const auto& value) { PrintTo(value, out); }, read);
}

namespace {

using namespace testing;

// The explicit length keeps the four zero bytes; read as a C string, the body would end after
// `isom`.
const std::string kFtyp = box("ftyp", std::string("isom\0\0\0\0isomiso6", 16));
const std::string kMoov = box("moov", box("mvhd", std::string(100, '\0')));
// Two references of 2 s each. The payload is 24 fixed bytes plus 12 per reference, so the box is 8
// + 48 = 56 bytes.
const std::string kSidx0 = sidx(sidx_payload(0, 1000, 0, 0, {{1000, 2000}, {1500, 2000}}));
const std::string kMoof = box("moof", std::string(20, 'm'));

// Rows give media offsets counted from the first media byte; this shifts them by `anchor`, the
// stream offset where the media starts. With an anchor of 196, {0, 2, 0, 1000} becomes bytes 196
// to 1196, while the times stay as they are.
MediaIndex mp4_ready(const std::string& init, std::uint64_t anchor, std::vector<MediaIndexEntry> entries) {
  for (auto& entry : entries) {
    entry.start_offset += anchor;
    entry.end_offset += anchor;
  }
  return MediaIndex{init, std::move(entries)};
}

// WebM parts: the EBML header, Info with a 6 s Duration, Tracks, a SeekHead.
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kCluster = 0x1F43B675;
// element() spends eight bytes on each size, so a four-byte ID makes a 12-byte head. This header
// is 12 + (2 + 8 + 4) = 26 bytes.
const std::string kEbml = element(0x1A45DFA3, element(0x4282, "webm"));
const std::string kSeekHead = element(0x114D9B74, element(0x4DBB, "seek"));
const std::string kTracks = element(0x1654AE6B, element(0xAE, "track"));
const std::string kClusterA = element(kCluster, std::string(40, 'a'));
const std::string kClusterB = element(kCluster, std::string(30, 'b'));

// Passing nullopt leaves that child out altogether, which is a different input from a value of 0.
// The Duration is written as the big-endian bits of a double.
std::string info(std::optional<std::uint64_t> scale, std::optional<double> duration) {
  std::string body;
  if (scale) body += uint_element(0x2AD7B1, *scale, 3);
  if (duration) body += element(0x4489, be(std::bit_cast<std::uint64_t>(*duration), 8));
  return element(0x1549A966, body);
}

// Each field has a fixed width, so a cue point is 52 bytes whatever its values. webm() relies on
// this. The two-byte time holds at most 65535 ticks.
std::string cue_point(std::uint64_t time, std::uint64_t position) {
  return element(0xBB, uint_element(0xB3, time, 2) +
                           element(0xB7, uint_element(0xF7, 1, 1) + uint_element(0xF1, position, 4)));
}

std::string cues(const std::string& points) { return element(0x1C53BB6B, points); }

// 6000 ticks of 1,000,000 ns each make 6 s.
const std::string kInfo = info(1000000, 6000.0);

// A WebM file whose Segment holds `head` then two clusters; the cues name them by position.
struct Webm {
  std::string bytes;
  // The init bytes the reader is expected to return, not a slice of `bytes`.
  std::string init;
  std::uint64_t data = 0;  // where the Segment's payload starts
  // Cluster offsets count from the Segment's payload, as cue positions do; add `data` to get a
  // stream offset.
  std::uint64_t cluster_a = 0;
  std::uint64_t cluster_b = 0;
};

// `order` lays the children out: the cue points are made for the clusters' positions.
Webm webm(std::string_view order, const std::string& info_element, bool known_size = true,
          std::string (*points)(std::uint64_t, std::uint64_t) = nullptr) {
  // The cue payload's length does not depend on the positions (fixed-width fields), so lay the
  // children out once with placeholder positions to learn them.
  auto default_points = [](std::uint64_t a, std::uint64_t b) { return cue_point(0, a) + cue_point(2000, b); };
  auto make_points = [&](std::uint64_t a, std::uint64_t b) { return points ? points(a, b) : default_points(a, b); };
  auto layout = [&](std::uint64_t a, std::uint64_t b, std::uint64_t& at_a, std::uint64_t& at_b) {
    std::string body;
    bool first_cluster = true;
    for (char part : order) {
      switch (part) {
        case 'S': body += kSeekHead; break;
        case 'I': body += info_element; break;
        case 'T': body += kTracks; break;
        case 'C': body += cues(make_points(a, b)); break;
        // The first K is cluster A and a later one is cluster B, so an order should hold no more
        // than two.
        case 'K':
          (first_cluster ? at_a : at_b) = body.size();
          body += first_cluster ? kClusterA : kClusterB;
          first_cluster = false;
          break;
      }
    }
    return body;
  };
  Webm out;
  // The first pass only measures. For "SITCKK" with kInfo the clusters land at 26 + 44 + 26 + 116
  // = 212 and at 212 + 52 = 264.
  layout(0, 0, out.cluster_a, out.cluster_b);
  // The positions go in by value, so the same fields can also be the outputs; the second pass
  // writes the same numbers into them again. A `points` function whose length changed with the
  // positions would break this.
  const std::string body = layout(out.cluster_a, out.cluster_b, out.cluster_a, out.cluster_b);
  const std::string segment = known_size ? element(kSegment, body) : unknown_size_element(kSegment, body);
  out.bytes = kEbml + segment;
  // The Segment's head is a four-byte ID and eight size bytes, whether the size is known or not.
  out.data = kEbml.size() + 12;
  // The expected init always carries a Segment of unknown size and keeps just Info and Tracks; the
  // SeekHead and the cues are dropped.
  out.init = kEbml + be(kSegment, 4) + "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + info_element + kTracks;
  return out;
}

struct ReadCase {
  std::string name;
  std::string prefix;
  std::optional<std::uint64_t> total;
  MediaIndexRead expected;
};

NoIndex failed(std::string_view text) { return NoIndex{std::string(text)}; }

std::vector<ReadCase> read_cases() {
  std::vector<ReadCase> rows;
  // With under eight bytes and no EBML ID, the kind of stream is still open, so the reader asks
  // for its 65536-byte start. The `riff` row has 12 bytes and can be refused.
  rows.push_back({"three_bytes", "abc", {}, NeedMore{65536}});
  rows.push_back({"four_to_seven_bytes", "RIFF", {}, NeedMore{65536}});
  rows.push_back({"riff", "RIFF" + std::string(8, 'x'), {}, failed(kNotMedia)});

  const std::string mp4 = kFtyp + kMoov + kSidx0 + kMoof;
  // 24 + 116 + 56 = 196: the media is counted from the end of the sidx box.
  const std::uint64_t anchor = kFtyp.size() + kMoov.size() + kSidx0.size();
  rows.push_back({"ftyp_moov_sidx_moof", mp4, {},
                  mp4_ready(kFtyp + kMoov, anchor, {{0, 2, 0, 1000}, {2, 4, 1000, 2500}})});
  // The first offset of 64 moves the media on from the sidx's end, and the earliest time of 500 at
  // timescale 1000 moves the start to 0.5 s.
  const std::string sidx_offset = sidx(sidx_payload(0, 1000, 500, 64, {{1000, 2000}}));
  rows.push_back({"first_offset_and_earliest_time", kFtyp + kMoov + sidx_offset, {},
                  mp4_ready(kFtyp + kMoov, kFtyp.size() + kMoov.size() + sidx_offset.size() + 64, {{0.5, 2.5, 0, 1000}})});
  rows.push_back({"sidx_before_moov", kFtyp + kSidx0 + kMoov, {}, failed(kIndexBeforeHeader)});
  rows.push_back({"moof_before_sidx", kFtyp + kMoov + kMoof + kSidx0, {}, failed(kNoSidxBeforeMedia)});
  rows.push_back({"mdat_before_sidx", kFtyp + kMoov + box("mdat", "x") + kSidx0, {}, failed(kNoSidxBeforeMedia)});
  rows.push_back({"prefix_ends_in_moov", (kFtyp + kMoov).substr(0, kFtyp.size() + 10), {},
                  NeedMore{kFtyp.size() + kMoov.size()}});
  // The free box can be skipped by its declared size, so the reader asks for its end plus 16
  // bytes, room for the longest box header: 24 + 116 + 308 + 16 = 464.
  const std::string free = box("free", std::string(300, '\0'));
  rows.push_back({"prefix_ends_in_free", (kFtyp + kMoov + free + kSidx0).substr(0, kFtyp.size() + kMoov.size() + 20), {},
                  NeedMore{kFtyp.size() + kMoov.size() + free.size() + 16}});
  rows.push_back({"prefix_ends_between_boxes", kFtyp + kMoov, {}, NeedMore{kFtyp.size() + kMoov.size() + 16}});
  // Inside the sidx nothing after it is needed, so the request stops at the box's end with no 16
  // bytes added.
  rows.push_back({"prefix_ends_in_sidx", (kFtyp + kMoov + kSidx0).substr(0, anchor - 1), {}, NeedMore{anchor}});
  const std::string sidx_v1 = sidx(sidx_payload(1, 1000, 0, 0, {{1000, 2000}, {1500, 2000}}));
  rows.push_back({"version_1_reads_as_version_0", kFtyp + kMoov + sidx_v1, {},
                  mp4_ready(kFtyp + kMoov, kFtyp.size() + kMoov.size() + sidx_v1.size(),
                            {{0, 2, 0, 1000}, {2, 4, 1000, 2500}})});
  // 180000 / 90000 = 2 s, the same times as the rows with timescale 1000.
  const std::string sidx_90k = sidx(sidx_payload(0, 90000, 0, 0, {{10, 180000}, {20, 180000}}));
  rows.push_back({"timescale_90000", kFtyp + kMoov + sidx_90k, {},
                  mp4_ready(kFtyp + kMoov, kFtyp.size() + kMoov.size() + sidx_90k.size(),
                            {{0, 2, 0, 10}, {2, 4, 10, 30}})});
  rows.push_back({"reference_to_an_index", kFtyp + kMoov + sidx(sidx_payload(0, 1000, 0, 0, {{10, 1}, {10, 1, true}})),
                  {}, failed(kIndexOfIndexes)});
  rows.push_back({"short_sidx", kFtyp + kMoov + sidx(std::string(20, '\0')), {}, failed(kShortSidx)});
  // 28 bytes would cover the 24 fixed bytes of version 0 but not the 32 of version 1, so the
  // minimum has to depend on the version byte.
  rows.push_back({"short_sidx_version_1", kFtyp + kMoov + sidx(std::string(1, '\1') + std::string(27, '\0')), {},
                  failed(kShortSidx)});
  rows.push_back({"sidx_without_references", kFtyp + kMoov + sidx(sidx_payload(0, 1000, 0, 0, {})), {},
                  failed(kEmptySidx)});
  rows.push_back({"sidx_timescale_0", kFtyp + kMoov + sidx(sidx_payload(0, 0, 0, 0, {{1, 1}})), {}, failed(kEmptySidx)});
  // Two references are declared, but 47 of the 48 payload bytes are there.
  std::string short_refs = sidx_payload(0, 1000, 0, 0, {{1, 1}, {1, 1}});
  short_refs.resize(short_refs.size() - 1);
  rows.push_back({"references_past_the_payload", kFtyp + kMoov + sidx(short_refs), {}, failed(kEmptySidx)});
  // The sidx's end plus this first offset no longer fits in 64 bits.
  rows.push_back({"sidx_offset_overflows",
                  kFtyp + kMoov + sidx(sidx_payload(1, 1000, 0, UINT64_MAX - 10, {{1, 1}})), {}, failed(kBrokenSidx)});
  // A size of 0 means that the box runs to the end of the file, so nothing can follow it. A size
  // of 4 is smaller than the box's own 8-byte header.
  rows.push_back({"box_of_size_0", kFtyp + be(0, 4) + "moov" + std::string(8, '\0'), {}, failed(kBoxToEnd)});
  rows.push_back({"box_of_size_4", kFtyp + be(4, 4) + "moov" + std::string(8, '\0'), {}, failed(kBrokenBox)});
  // A 32-bit size of 1 announces a 64-bit size after the type, which makes the header 16 bytes; 15
  // cannot even cover that.
  rows.push_back({"wide_box_below_16", kFtyp + be(1, 4) + "free" + be(15, 8), {}, failed(kBrokenBox)});
  rows.push_back({"wide_box_overflows", kFtyp + be(1, 4) + "free" + be(UINT64_MAX, 8), {}, failed(kBrokenBox)});
  rows.push_back({"wide_box_header_cut", kFtyp + be(1, 4) + "free" + be(0, 2), {}, NeedMore{kFtyp.size() + 16}});

  // The payload starts at 26 + 12 = 38, so the entries are bytes 250 to 302 and 302 to 344. The
  // last one ends where the Segment ends.
  const Webm plain = webm("SITCKK", kInfo);
  const std::uint64_t segment_end = plain.bytes.size();
  rows.push_back({"seekhead_info_tracks_cues_cluster", plain.bytes, {},
                  MediaIndex{plain.init, {{0, 2, plain.data + plain.cluster_a, plain.data + plain.cluster_b},
                                          {2, 6, plain.data + plain.cluster_b, segment_end}}}});
  rows.push_back({"cues_after_clusters", webm("ITKKC", kInfo).bytes, {}, failed(kCuesNotAtStart)});
  rows.push_back({"no_tracks_before_cluster", webm("ICKK", kInfo).bytes, {}, failed(kNoWebmHeader)});
  // With an unknown Segment size, only the stream's total can close the last entry, so the same
  // bytes fail when no total is given.
  const Webm unknown = webm("ITCKK", kInfo, false);
  rows.push_back({"unknown_segment_size_with_total", unknown.bytes, unknown.bytes.size() + 100,
                  MediaIndex{unknown.init, {{0, 2, unknown.data + unknown.cluster_a, unknown.data + unknown.cluster_b},
                                            {2, 6, unknown.data + unknown.cluster_b, unknown.bytes.size() + 100}}}});
  rows.push_back({"unknown_segment_size_without_total", unknown.bytes, {}, failed(kWebmSizeUnknown)});
  // Cluster B is named at 2000 and again at 1500: the entries come out sorted, one per cluster,
  // and B keeps the earlier time of 1.5 s.
  const Webm shuffled = webm("ITCKK", kInfo, true, [](std::uint64_t a, std::uint64_t b) {
    return cue_point(2000, b) + cue_point(0, a) + cue_point(1500, b);
  });
  rows.push_back({"cue_points_out_of_order_and_twice", shuffled.bytes, {},
                  MediaIndex{shuffled.init,
                             {{0, 1.5, shuffled.data + shuffled.cluster_a, shuffled.data + shuffled.cluster_b},
                              {1.5, 6, shuffled.data + shuffled.cluster_b, shuffled.bytes.size()}}}});
  // Without a Duration the last entry's end time is infinity, while its end offset is still known.
  const Webm no_duration = webm("ITCKK", info(1000000, std::nullopt));
  const double inf = std::numeric_limits<double>::infinity();
  rows.push_back({"no_duration", no_duration.bytes, {},
                  MediaIndex{no_duration.init,
                             {{0, 2, no_duration.data + no_duration.cluster_a, no_duration.data + no_duration.cluster_b},
                              {2, inf, no_duration.data + no_duration.cluster_b, no_duration.bytes.size()}}}});
  // A tick then lasts 1 ns, so 2000 ticks are 2e-6 s and the Duration of 6000 is 6e-6 s.
  const Webm scale_zero = webm("ITCKK", info(0, 6000.0));
  rows.push_back({"timecode_scale_0_counts_as_1", scale_zero.bytes, {},
                  MediaIndex{scale_zero.init,
                             {{0, 2e-6, scale_zero.data + scale_zero.cluster_a, scale_zero.data + scale_zero.cluster_b},
                              {2e-6, 6e-6, scale_zero.data + scale_zero.cluster_b, scale_zero.bytes.size()}}}});
  const Webm no_cue = webm("ITCKK", kInfo, true, [](std::uint64_t, std::uint64_t) {
    return element(0xBB, uint_element(0xB3, 5, 2));
  });
  rows.push_back({"cue_point_without_position", no_cue.bytes, {}, failed(kEmptyWebmIndex)});
  // The total ends one byte before cluster B starts, so the cue points outside the stream.
  rows.push_back({"cluster_past_the_stream_end", unknown.bytes, unknown.data + unknown.cluster_b - 1,
                  failed(kBrokenWebmIndex)});
  rows.push_back({"element_after_header_is_no_segment", kEbml + element(0x1549A966, "x"), {}, failed(kNoSegment)});
  rows.push_back({"ebml_header_of_unknown_size", unknown_size_element(0x1A45DFA3, "x"), {}, failed(kBrokenWebmHeader)});
  rows.push_back({"unknown_size_child", kEbml + element(kSegment, kInfo + unknown_size_element(0x1654AE6B, "")), {},
                  failed(kUnknownSizeBeforeMedia)});
  // The highest set bit of 0x05 would announce a six-byte ID, and IDs here have at most four
  // bytes.
  rows.push_back({"broken_id_byte", kEbml + element(kSegment, std::string(1, '\x05') + std::string(20, 'x')), {},
                  failed(kBrokenElement)});
  rows.push_back({"segment_head_cut", kEbml + be(kSegment, 4), {}, NeedMore{kEbml.size() + 16}});
  rows.push_back({"ebml_head_cut", std::string("\x1A\x45\xDF\xA3", 4), {}, NeedMore{16}});
  // Cuts two bytes into the Tracks payload, after its 12-byte head, so the reader knows where
  // Tracks ends and asks for 16 bytes past that: 150 in all.
  const std::string cut_tracks = plain.bytes.substr(0, plain.data + kSeekHead.size() + kInfo.size() + 14);
  rows.push_back({"prefix_ends_in_tracks", cut_tracks, {},
                  NeedMore{plain.data + kSeekHead.size() + kInfo.size() + kTracks.size() + 16}});
  return rows;
}

class ReadMediaIndex : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadMediaIndex, GivesTheRowsAnswer) {
  const ReadCase& row = GetParam();
  EXPECT_EQ(read_media_index(row.prefix, row.total), row.expected);
}

// The row's name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ReadMediaIndex, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) { return info.param.name; });

// Every shorter prefix of a readable stream asks for more or gives the same index, and what it
// asks for is more than it has.
TEST(ReadMediaIndex, EveryPrefixAsksForMoreOrGivesTheSameIndex) {
  for (const ReadCase& row : read_cases()) {
    const auto* whole = std::get_if<MediaIndex>(&row.expected);
    // Rows that expect a failure or a request are skipped, as a shorter prefix may rightly get
    // another answer.
    if (whole == nullptr) continue;
    for (std::size_t length = 0; length <= row.prefix.size(); ++length) {
      const MediaIndexRead read = read_media_index(std::string_view(row.prefix).substr(0, length), row.total);
      if (const auto* more = std::get_if<NeedMore>(&read)) {
        // A caller that fetches what is asked for and tries again must make progress; a request no
        // larger than the prefix would loop forever.
        EXPECT_GT(more->bytes, length) << row.name << " at " << length;
      } else {
        EXPECT_EQ(read, row.expected) << row.name << " at " << length;
      }
    }
  }
}

TEST(EbmlChildren, RefusesAChildThatDoesNotFit) {
  const std::string two = uint_element(0xB3, 7, 2) + element(0xB7, "ab");
  const auto children = ebml_children(two);
  ASSERT_TRUE(children.has_value());
  ASSERT_EQ(children->size(), 2U);
  EXPECT_EQ((*children)[0].id, 0xB3U);
  EXPECT_EQ((*children)[1].payload, "ab");
  // The last child declares two payload bytes and one is left; the whole list is refused, not just
  // that child.
  EXPECT_FALSE(ebml_children(two.substr(0, two.size() - 1)).has_value());
  // A size byte of 0x00 has no length marker within its eight bits, and 0xFF is the one-byte form
  // of an unknown size. Neither gives the child an end.
  EXPECT_FALSE(ebml_children(std::string("\xB3\x00", 2)).has_value());
  EXPECT_FALSE(ebml_children(std::string("\xB3\xFF", 2)).has_value());
}

}  // namespace
}  // namespace nuvex::video::index
