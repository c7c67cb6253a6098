/*
 * Checks how the resume states of a job's streams become one record keyed by file name, and when
 * no record is given at all. The stream helper builds the input states and entries reduces a
 * record to pairs of name and size, so that each table case compares as plain values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nuvex-core/manager/core/checkpoint_record.hpp"

namespace nuvex::core::manager::core {
namespace {

using engine::records::ResumeState;

std::optional<ResumeState> stream(const std::string& final_path, std::uint64_t size) {
  ResumeState state;
  state.url = "https://example.test/v";
  state.part_path = final_path + ".part";
  state.final_path = final_path;
  state.total_size = size;
  return state;
}

// The sizes kept under each name of the record; none without a record.
std::optional<std::vector<std::pair<std::string, std::uint64_t>>> entries(const std::optional<json::Value>& record) {
  // No record gives nullopt while a record without streams gives an empty list, so a case that
  // expects nullopt also fails on an empty record.
  if (!record) return std::nullopt;
  const json::Value* streams = record->find("streams");
  if (!streams || !streams->as_object()) return std::vector<std::pair<std::string, std::uint64_t>>{};
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& [name, value] : *streams->as_object()) {
    const json::Value* size = value.find("total_size");
    // A size that is missing or not a number reads as 0, which no case expects.
    out.emplace_back(name, size && size->as_u64() ? *size->as_u64() : 0);
  }
  return out;
}

TEST(StreamsResumeValue, KeepsOneEntryPerFileNameTheLaterStreamWinning) {
  using Entries = std::vector<std::pair<std::string, std::uint64_t>>;
  struct Case {
    const char* name;
    std::vector<std::optional<ResumeState>> states;
    std::optional<Entries> expected;
  };
  // The paths /d/v.mp4 and /e/v.mp4 share the name v.mp4, so only the later size 2 stays. The path
  // "/" has no last part to use as a key, so its state is left out.
  const Case cases[] = {
      {"no streams", {}, std::nullopt},
      {"every stream without a state", {std::nullopt, std::nullopt}, std::nullopt},
      {"two streams, sorted by name", {stream("/d/v.webm", 2), stream("/d/a.m4a", 1)}, Entries{{"a.m4a", 1}, {"v.webm", 2}}},
      {"one file name twice", {stream("/d/v.mp4", 1), stream("/e/v.mp4", 2)}, Entries{{"v.mp4", 2}}},
      {"a stream without a state among others", {std::nullopt, stream("/d/a.m4a", 3)}, Entries{{"a.m4a", 3}}},
      {"a final path without a file name", {stream("/", 1), stream("/d/a.m4a", 4)}, Entries{{"a.m4a", 4}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entries(streams_resume_value(c.states)), c.expected) << c.name;
  }
}

TEST(StreamsResumeValue, AStreamWhosePathIsNotUtf8GivesNoRecordForTheWholeJob) {
  std::optional<ResumeState> bad = stream("/d/ok.mp4", 1);
  // The byte 0xff never occurs in UTF-8. Only the part path is spoiled, so the refusal cannot come
  // from the file name used as the key.
  bad->part_path = std::string("/d/\xff\xfe.part");
  EXPECT_FALSE(streams_resume_value({stream("/d/a.m4a", 1), bad}));
  EXPECT_FALSE(engine_resume_value(bad));
  EXPECT_TRUE(engine_resume_value(stream("/d/a.m4a", 1)));
  EXPECT_FALSE(engine_resume_value(std::nullopt));
}

}  // namespace
}  // namespace nuvex::core::manager::core
