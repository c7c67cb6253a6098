/*
 * Checks the functions that edit and read the JSON kept with a download item: its request and its
 * resume state. Each edit row builds an item from two JSON texts, applies one edit in place,
 * compares the request as text and hands the resume state to a check function. The reading tests
 * build items the same way and expect an empty result, not a failure, when the JSON is absent,
 * damaged or of another shape.
 */
#include "nuvex-core/manager/jobs/stored_edits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::core::manager::jobs {
namespace {

using engine::records::ResumeState;

// Null gives no value. Text that does not parse also gives none but fails the test as well, so a
// typing error in a row cannot pass for an absent request.
std::optional<json::Value> parsed(const char* text) {
  if (text == nullptr) return std::nullopt;
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::optional<json::Value>(*value) : std::nullopt;
}

// Both sides of a comparison go through this writer, so spacing in a row's text does not matter.
// The word for no value is not valid JSON and cannot equal the text of a real one.
std::string text_of(const std::optional<json::Value>& value) { return value ? json::to_text(*value) : "(none)"; }

// A paused HTTP download: three segments, the first done, and a final address from a redirect.
constexpr const char* kPausedResume =
    R"({"version":1,"kind":"http","url":"https://old.example.com/f.iso","final_url":"https://cdn.example.com/f.iso",)"
    R"("part_path":"/dl/f.iso.vandupart","final_path":"/dl/f.iso","total_size":3000,"etag":"\"e1\"",)"
    R"("last_modified":"Wed, 01 Jan 2025 00:00:00 GMT","resumable":true,)"
    R"("segments":[{"start":0,"pos":1000,"end":1000},{"start":1000,"pos":1500,"end":2000},{"start":2000,"pos":2000,"end":3000}],"media":null})";

// Holds more than the address, so that the rows can show which members an edit leaves alone. The
// scheme inside auth is there to be lost when new credentials are set.
constexpr const char* kRequest =
    R"({"url":"https://old.example.com/f.iso","auth":{"username":"a","password":"b","scheme":"digest"},"infoHash":"abc"})";

store::DownloadItem item_with(const char* request, const char* resume) {
  store::DownloadItem item;
  item.id = "item-1";
  item.request = parsed(request);
  item.resume = parsed(resume);
  return item;
}

struct EditCase {
  const char* name;
  const char* request;  // JSON text, or null for none
  const char* resume;
  std::function<void(store::DownloadItem&)> edit;
  const char* request_after;  // compact text (keys in byte order), or null for none
  // Receives the resume state as the edit left it, which may be none.
  std::function<void(const std::optional<json::Value>&)> check_resume;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class StoredEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(StoredEdit, ChangesOnlyWhatItNames) {
  const auto& c = GetParam();
  auto item = item_with(c.request, c.resume);
  c.edit(item);
  EXPECT_EQ(text_of(item.request), text_of(parsed(c.request_after)));
  c.check_resume(item.resume);
}

// Serves both for items that had no resume state and for edits that must drop the one they had.
void no_resume(const std::optional<json::Value>& resume) { EXPECT_EQ(resume, std::nullopt) << text_of(resume); }

void resume_unchanged(const std::optional<json::Value>& resume) {
  EXPECT_EQ(text_of(resume), text_of(parsed(kPausedResume)));
}

// Compares the states as read back, not their texts, so the order of keys plays no part.
void moved_to_new_address(const std::optional<json::Value>& resume) {
  ASSERT_TRUE(resume.has_value());
  auto state = ResumeState::deserialize(*resume);
  ASSERT_TRUE(state.has_value()) << state.error().message();
  auto before = *ResumeState::deserialize(*parsed(kPausedResume));
  before.url = "https://new.example.com/f.iso";
  // The redirect target was reached from the old address, so it has to go; otherwise a resumed
  // download could still point at the old server.
  before.final_url.reset();
  EXPECT_EQ(*state, before);  // segments, paths, size and validators stay
  // Without this count the comparison would also hold for a sample whose segments had been read as
  // an empty list.
  EXPECT_EQ(state->segments.size(), 3u);
}

// The request and the resume state are handled separately. The request takes the address exactly
// as typed, even with blanks or when it is no URL, while a resume state that cannot take the
// address or cannot be read is dropped. An array in place of the request object stays as it is,
// yet the resume state still moves to the new address. Credentials replace the whole auth object,
// so the stored "digest" is gone afterwards. An empty user name sets auth to null, whatever
// password comes with it, and keeps the key.
INSTANTIATE_TEST_SUITE_P(
    Edits, StoredEdit,
    ::testing::Values(
        EditCase{
            "new_address_keeps_segments_and_part_file", kRequest, kPausedResume,
            [](store::DownloadItem& i) { set_stored_url(i, "https://new.example.com/f.iso"); },
            R"({"auth":{"password":"b","scheme":"digest","username":"a"},"infoHash":"abc","url":"https://new.example.com/f.iso"})",
            moved_to_new_address},
        EditCase{"address_text_written_unchanged", R"({"url":"https://old.example.com/"})", nullptr,
                 [](store::DownloadItem& i) { set_stored_url(i, " https://NEW.example.com/f "); },
                 R"({"url":" https://NEW.example.com/f "})", no_resume},
        EditCase{"missing_url_member_added", R"({"destination":{"dir":"/dl"}})", nullptr,
                 [](store::DownloadItem& i) { set_stored_url(i, "https://new.example.com/f.iso"); },
                 R"({"destination":{"dir":"/dl"},"url":"https://new.example.com/f.iso"})", no_resume},
        EditCase{"not_a_url_is_written_and_drops_the_resume", kRequest, kPausedResume,
                 [](store::DownloadItem& i) { set_stored_url(i, "not a url"); },
                 R"({"auth":{"password":"b","scheme":"digest","username":"a"},"infoHash":"abc","url":"not a url"})",
                 no_resume},
        EditCase{
            "damaged_resume_is_dropped", kRequest, R"({"version":1,"kind":"http","segments":"broken"})",
            [](store::DownloadItem& i) { set_stored_url(i, "https://new.example.com/f.iso"); },
            R"({"auth":{"password":"b","scheme":"digest","username":"a"},"infoHash":"abc","url":"https://new.example.com/f.iso"})",
            no_resume},
        EditCase{"request_of_another_shape_left_alone", R"(["https://old.example.com/f.iso"])", kPausedResume,
                 [](store::DownloadItem& i) { set_stored_url(i, "https://new.example.com/f.iso"); },
                 R"(["https://old.example.com/f.iso"])", moved_to_new_address},
        EditCase{
            "credentials_replace_auth_without_a_scheme", kRequest, kPausedResume,
            [](store::DownloadItem& i) { set_stored_credentials(i, "ann", "p w"); },
            R"({"auth":{"password":"p w","username":"ann"},"infoHash":"abc","url":"https://old.example.com/f.iso"})",
            resume_unchanged},
        EditCase{"empty_user_name_removes_credentials", kRequest, nullptr,
                 [](store::DownloadItem& i) { set_stored_credentials(i, "", "still given"); },
                 R"({"auth":null,"infoHash":"abc","url":"https://old.example.com/f.iso"})", no_resume},
        EditCase{"credentials_on_no_request_do_nothing", nullptr, nullptr,
                 [](store::DownloadItem& i) { set_stored_credentials(i, "ann", "pw"); }, nullptr, no_resume},
        EditCase{"credentials_on_a_text_request_do_nothing", R"("https://x.example.com/")", nullptr,
                 [](store::DownloadItem& i) { set_stored_credentials(i, "ann", "pw"); }, R"("https://x.example.com/")",
                 no_resume}));

// The resume state holds the parsed form of the address: scheme and host come back in lower case,
// whereas the request keeps the typed letters.
TEST(StoredEdit, TheNewAddressWrittenIntoTheResumeIsItsSerialisation) {
  auto item = item_with(kRequest, kPausedResume);
  set_stored_url(item, "HTTPS://New.Example.com/f.iso");
  ASSERT_TRUE(item.resume.has_value());
  EXPECT_EQ(ResumeState::deserialize(*item.resume)->url, "https://new.example.com/f.iso");
}

struct SegmentsCase {
  const char* name;
  const char* resume;
  // Empty when the resume state is absent or cannot be read.
  std::vector<ConnectionRow> rows;
};
void PrintTo(const SegmentsCase& c, std::ostream* os) { *os << c.name; }

class StoredSegments : public ::testing::TestWithParam<SegmentsCase> {};

TEST_P(StoredSegments, GiveOneRowPerStoredSegment) {
  EXPECT_EQ(stored_segments(item_with(kRequest, GetParam().resume)), GetParam().rows);
}

// A segment is done when its position has reached its end, as with 1000 of 1000. The others are
// idle whether they are half way, at 1500 of 2000, or not begun, at 2000 of 3000. Speed is 0 in
// each row, since stored segments are not being transferred.
INSTANTIATE_TEST_SUITE_P(States, StoredSegments,
                         ::testing::Values(SegmentsCase{"done_and_idle_in_stored_order",
                                                        kPausedResume,
                                                        {{0, 1000, 1000, 0, ConnectionState::done},
                                                         {1000, 1500, 2000, 0, ConnectionState::idle},
                                                         {2000, 2000, 3000, 0, ConnectionState::idle}}},
                                           SegmentsCase{"no_resume_state", nullptr, {}},
                                           SegmentsCase{"damaged_resume_state", R"({"version":1,"kind":"http"})", {}},
                                           SegmentsCase{"not_an_object", R"("resume")", {}}));

// Here the keys keep the order of the record's fields, not the byte order that the compared
// request texts have, and the state is written as a word.
TEST(ConnectionRow, WritesItsKeysInOrder) {
  EXPECT_EQ(json::write_text(ConnectionRow{0, 10, 20, 5, ConnectionState::retrying}).value(),
            R"({"start":0,"pos":10,"end":20,"speed":5,"state":"retrying"})");
}

// Only a text member of an object counts. A number is not converted, and a hash inside a magnet
// address is not searched for.
TEST(StoredInfoHash, IsTheTextOfAnObjectRequest) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"({"infoHash":"0123abcd"})", "0123abcd"},
      {R"({"infoHash":42})", std::nullopt},
      {R"({"url":"magnet:?xt=urn:btih:0123"})", std::nullopt},
      {R"(["infoHash","0123abcd"])", std::nullopt},
      {R"("0123abcd")", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& [request, hash] : cases) {
    EXPECT_EQ(stored_info_hash(item_with(request, nullptr)), hash) << (request ? request : "(none)");
  }
}

}  // namespace
}  // namespace nuvex::core::manager::jobs
