#include <gtest/gtest.h>

#include <map>
#include <type_traits>

#include "nuvex-engine/segmented/segment.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"

namespace nuvex::engine::segmented {
namespace {

// A worker id never stands for a segment index, nor the other way round, unless spelled out.
static_assert(!std::is_convertible_v<WorkerId, SegmentIndex>);
static_assert(!std::is_convertible_v<SegmentIndex, WorkerId>);
static_assert(sizeof(WorkerId) == sizeof(std::uint32_t) && sizeof(SegmentIndex) == sizeof(std::size_t));

// A length (a plain count of bytes) never takes an offset's place, nor does an id.
static_assert(!std::is_convertible_v<std::uint64_t, ByteOffset>);
static_assert(!std::is_convertible_v<WorkerId, ByteOffset> && !std::is_convertible_v<SegmentIndex, ByteOffset>);
static_assert(!std::is_convertible_v<ByteOffset, SegmentIndex>);
template <typename Offset>
concept records_at = requires(SegmentTable& t, Offset at, std::uint64_t length) { t.record_fetched(0, 0, at, length); };
static_assert(records_at<ByteOffset> && !records_at<std::uint64_t>);

TEST(SegmentIds, ReadAsTheirNumberAndOrderAsIt) {
  std::map<WorkerId, int> by_worker;
  by_worker[WorkerId{3}] = 1;
  by_worker[WorkerId{1}] = 2;
  EXPECT_EQ(by_worker.begin()->first, 1u);
  SegmentIndex i = 0;
  ++i;
  EXPECT_EQ(i.value(), 1u);
  EXPECT_EQ(i, SegmentIndex{1});
  const std::size_t n = 7;
  EXPECT_EQ(SegmentIndex{n} + 1, 8u);  // explicit from a run-time number
}

}  // namespace
}  // namespace nuvex::engine::segmented
