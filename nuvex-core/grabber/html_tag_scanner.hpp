#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::core::grabber {

// One attribute as the markup wrote it: its name (any case) and its raw value, character
// references not yet decoded (decode_attribute_value).
struct HtmlAttribute {
  std::string_view name;
  std::string_view value;
};

struct HtmlTag {
  bool end = false;
  bool self_closing = false;
  std::string name;                        // ASCII letters in lower case
  std::vector<HtmlAttribute> attributes;  // in source order, repeats kept

  // The first attribute of this name (given in lower case), as HTML keeps only the first; or null.
  const HtmlAttribute* find(std::string_view lower_name) const;
};

// The tags of an HTML text in document order, read as HTML's tokenizer reads them: comments,
// doctypes and bogus markup skipped; the text of script, style, textarea, title and the other raw
// text elements skipped up to their own end tag (scripts with their escaped "<!--" sections); a
// tag cut off by the end of the text dropped. Inside svg and math, raw text elements and CDATA
// sections follow foreign content's rules until a tag breaks out. It does not build the tree: an
// element the tree builder would drop or reopen is seen once, as written.
class HtmlTagScanner {
 public:
  explicit HtmlTagScanner(std::string_view html) : html_(html) {}

  // The next tag, or null at the end of the text; valid until the next call.
  const HtmlTag* next();

 private:
  enum class Content { Data, RawText, Script, PlainText };
  struct ForeignFrame {
    std::string name;
    bool html_inside;  // an integration point: HTML's rules apply again inside it
  };

  bool in_foreign() const { return !foreign_.empty() && !foreign_.back().html_inside; }
  bool at(std::size_t pos, std::string_view text) const;
  // The lower-case word at `pos`, in any case, followed by a space, "/" or ">".
  bool word_at(std::size_t pos, std::string_view lower_word) const;
  void skip_raw_text();
  void skip_script();
  void skip_comment(std::size_t after_dashes);
  void skip_to(std::string_view terminator);
  bool read_tag(std::size_t name_start, bool end);
  void enter_content_of(const HtmlTag& tag);
  void track_foreign(HtmlTag& tag);

  std::string_view html_;
  std::size_t pos_ = 0;
  Content content_ = Content::Data;
  std::string content_end_;  // the element whose end tag ends raw text
  std::vector<ForeignFrame> foreign_;
  HtmlTag tag_;
};

}  // namespace nuvex::core::grabber
