/*
 * Pins which JSON texts json::read_text accepts as a TorrentAddition and what the accepted ones
 * hold. The tests share no state: each passes literals to the reader and checks either the fields
 * or the refusal. File sources are compared as decoded bytes, so differently written base64 can
 * give equal records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/torrent_addition.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace source = engine::records::torrent_source;

TEST(TorrentAdditionRecord, SourceAndNameAloneAreEnoughAndEveryOtherFieldReadsAsNotGiven) {
  auto read = json::read_text<TorrentAddition>(R"({"source":{"type":"url","value":"magnet:?xt=urn:btih:x"},"name":"n"})");
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->source, engine::records::TorrentSource(source::Url{"magnet:?xt=urn:btih:x"}));
  EXPECT_EQ(read->name, "n");
  EXPECT_EQ(read->size, std::nullopt);
  EXPECT_EQ(read->only_files, std::nullopt);
  EXPECT_EQ(read->save_dir, std::nullopt);
  EXPECT_EQ(read->category, std::nullopt);
  EXPECT_EQ(read->mode, std::nullopt);
}

TEST(TorrentAdditionRecord, RefusedForms) {
  const std::string src = R"({"type":"url","value":"magnet:?x"})";
  struct Case {
    std::string text;
    std::string reason;
  };
  // The raw strings keep \n as two characters, so the JSON itself is valid and the line break
  // appears only once the string is unescaped.
  const std::vector<Case> cases{
      {"[" + src + R"(,"n",null,null,null,null])", "array of six values"},
      {R"({"source":{"type":"file","value":"YW\nJj"},"name":"n"})", "base64 with a line break"},
      {R"({"source":)" + src + R"(,"name":"n","onlyFiles":[-1]})", "a negative index"},
      {R"({"source":)" + src + R"(,"name":"n","onlyFiles":[1.5]})", "a fractional index"},
      {R"({"source":)" + src + R"(})", "no name"},
  };
  for (const Case& c : cases) EXPECT_FALSE(json::read_text<TorrentAddition>(c.text).has_value()) << c.reason;
  // Read again for its message, to show that the base64 decoding caused the refusal.
  auto base64 = json::read_text<TorrentAddition>(R"({"source":{"type":"file","value":"YW\nJj"},"name":"n"})");
  ASSERT_FALSE(base64.has_value());
  EXPECT_NE(base64.error().message().find("invalid base64"), std::string::npos) << base64.error().message();
  // The positional form needs a value for all seven fields, nulls included; the same array one
  // null shorter is refused above.
  auto seven = json::read_text<TorrentAddition>("[" + src + R"(,"n",null,null,null,null,null])");
  EXPECT_TRUE(seven.has_value()) << seven.error().message();
}

// YWI= encodes the two bytes of "ab". The equals sign may be absent, doubled or even in the
// middle, and the bytes stay the same.
TEST(TorrentAdditionRecord, MissingOrDoubledPaddingReadsTheSameBytes) {
  for (const char* value : {"YWI=", "YWI", "YWI==", "Y=WI="}) {
    auto read = json::read_text<TorrentAddition>(std::string(R"({"source":{"type":"file","value":")") + value +
                                                 R"("},"name":"n"})");
    ASSERT_TRUE(read.has_value()) << value << ": " << read.error().message();
    EXPECT_EQ(read->source, engine::records::TorrentSource(source::File{{'a', 'b'}})) << value;
  }
}

}  // namespace
}  // namespace nuvex::core::manager::capture
