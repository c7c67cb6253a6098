/*
 * Walks an HTML text once from front to back and hands out its tags one by one. next() looks for a
 * "<" and lets read_tag() fill the one reused tag_; track_foreign() then updates the stack of open
 * svg and math elements and may set content_. That mode takes effect in the following next() call,
 * which first skips the element's text. pos_ never moves back, and attribute names and values are
 * views into the scanned text, which must outlive them.
 */
#include "nuvex-core/grabber/html_tag_scanner.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/ascii.hpp"

namespace nuvex::core::grabber {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool ends_name(char c) { return is_space(c) || c == '/' || c == '>'; }

bool iequal_lower(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return text::ascii_lower_char(a) == b; });
}

// Start tags that end foreign content: the tree builder closes every svg and math element
// before them.
bool breaks_out_of_foreign(const HtmlTag& tag) {
  static constexpr std::array<std::string_view, 44> kNames{
      "b",  "big", "blockquote", "body", "br",   "center", "code", "dd",   "div",     "dl",    "dt",
      "em", "embed", "h1",       "h2",   "h3",   "h4",     "h5",   "h6",   "head",    "hr",    "i",
      "img", "li",  "listing",   "menu", "meta", "nobr",   "ol",   "p",    "pre",     "ruby",  "s",
      "small", "span", "strong", "strike", "sub", "sup",   "table", "tt",  "u",       "ul",    "var"};
  if (std::find(kNames.begin(), kNames.end(), tag.name) != kNames.end()) return true;
  return tag.name == "font" && (tag.find("color") != nullptr || tag.find("face") != nullptr || tag.find("size") != nullptr);
}

// `root` is the innermost open svg or math, so whatever is not svg is math here. Names arrive
// lower-cased by read_tag(), hence "foreignobject".
bool is_html_integration_point(std::string_view root, const HtmlTag& tag) {
  if (root == "svg") return tag.name == "foreignobject" || tag.name == "desc" || tag.name == "title";
  if (tag.name == "mi" || tag.name == "mo" || tag.name == "mn" || tag.name == "ms" || tag.name == "mtext") return true;
  if (tag.name != "annotation-xml") return false;
  const HtmlAttribute* encoding = tag.find("encoding");
  return encoding != nullptr && (iequal_lower(encoding->value, "text/html") || iequal_lower(encoding->value, "application/xhtml+xml"));
}

}  // namespace

const HtmlAttribute* HtmlTag::find(std::string_view lower_name) const {
  for (const HtmlAttribute& attribute : attributes) {
    if (iequal_lower(attribute.name, lower_name)) return &attribute;
  }
  return nullptr;
}

bool HtmlTagScanner::at(std::size_t pos, std::string_view text) const {
  // substr() throws for a start past the end, so the bound is tested first; near the end it gives
  // a shorter piece, which compares unequal.
  return pos <= html_.size() && html_.substr(pos, text.size()) == text;
}

bool HtmlTagScanner::word_at(std::size_t pos, std::string_view lower_word) const {
  // The strict "<" demands one more character after the word: "</title" at the very end of the
  // text closes nothing, and "</titles>" fails on its "s".
  return pos + lower_word.size() < html_.size() && iequal_lower(html_.substr(pos, lower_word.size()), lower_word) &&
         ends_name(html_[pos + lower_word.size()]);
}

void HtmlTagScanner::skip_to(std::string_view terminator) {
  const std::size_t found = html_.find(terminator, pos_);
  pos_ = found == std::string_view::npos ? html_.size() : found + terminator.size();
}

void HtmlTagScanner::skip_comment(std::size_t after_dashes) {
  if (at(after_dashes, ">")) {
    pos_ = after_dashes + 1;
    return;
  }
  if (at(after_dashes, "->")) {
    pos_ = after_dashes + 2;
    return;
  }
  // Steps by one character, not two, so that in "x--->" the second try finds the "--" directly
  // before the ">".
  for (std::size_t dashes = html_.find("--", after_dashes); dashes != std::string_view::npos; dashes = html_.find("--", dashes + 1)) {
    if (at(dashes + 2, ">")) {
      pos_ = dashes + 3;
      return;
    }
    if (at(dashes + 2, "!>")) {
      pos_ = dashes + 4;
      return;
    }
  }
  pos_ = html_.size();
}

void HtmlTagScanner::skip_raw_text() {
  for (std::size_t open = html_.find("</", pos_); open != std::string_view::npos; open = html_.find("</", open + 2)) {
    if (word_at(open + 2, content_end_)) {
      // Stops on the "</", not after it, so that next() reads and returns the end tag itself.
      pos_ = open;
      return;
    }
  }
  pos_ = html_.size();
}

// A script's text ends at "</script", except inside a "<!--" section that opened a "<script"
// of its own, until that one's "</script" or the section's "-->".
void HtmlTagScanner::skip_script() {
  enum class State { Plain, Escaped, DoubleEscaped } state = State::Plain;
  for (std::size_t p = pos_;;) {
    p = html_.find_first_of("<-", p);
    if (p == std::string_view::npos) break;
    if (html_[p] == '-') {
      if (state != State::Plain && at(p, "-->")) {
        state = State::Plain;
        p += 3;
      } else {
        ++p;
      }
      continue;
    }
    if (state == State::Plain && at(p, "<!--")) {
      state = State::Escaped;
      p += 2;  // its two dashes may close it at once ("<!-->")
      continue;
    }
    if (at(p, "</") && word_at(p + 2, "script")) {
      // In a doubly escaped section this end tag closes only the inner script: in
      // "<!--<script></script></script>" the first one steps back to Escaped and the second ends
      // the text.
      if (state != State::DoubleEscaped) {
        pos_ = p;
        return;
      }
      state = State::Escaped;
      p += 8;
      continue;
    }
    if (state == State::Escaped && word_at(p + 1, "script")) {
      state = State::DoubleEscaped;
      p += 7;
      continue;
    }
    ++p;
  }
  pos_ = html_.size();
}

// `name_start` is the first letter of the tag name. On success pos_ lies just after the ">"; a tag
// cut off by the end sends pos_ there and gives false, with tag_ left half filled.
bool HtmlTagScanner::read_tag(std::size_t name_start, bool end) {
  const std::size_t n = html_.size();
  auto cut_off = [&] {
    pos_ = n;
    return false;
  };
  tag_.end = end;
  tag_.self_closing = false;
  tag_.name.clear();
  tag_.attributes.clear();
  std::size_t p = name_start;
  for (; p < n && !ends_name(html_[p]); ++p) {
    if (html_[p] == '\0') {
      tag_.name += "\xEF\xBF\xBD";
    } else {
      tag_.name.push_back(text::ascii_lower_char(html_[p]));
    }
  }
  while (true) {
    while (p < n && is_space(html_[p])) ++p;
    if (p >= n) return cut_off();
    if (html_[p] == '>') {
      pos_ = p + 1;
      return true;
    }
    if (html_[p] == '/') {
      ++p;
      if (p >= n) return cut_off();
      if (html_[p] == '>') {
        tag_.self_closing = true;
        pos_ = p + 1;
        return true;
      }
      // A "/" without ">" behind it only separates: "<a/href=x>" still has its href, and "<br/ >"
      // is not self-closing.
      continue;
    }
    const std::size_t name_begin = p++;  // a name may begin with "="
    while (p < n && !ends_name(html_[p]) && html_[p] != '=') ++p;
    const std::string_view name = html_.substr(name_begin, p - name_begin);
    while (p < n && is_space(html_[p])) ++p;
    if (p >= n) return cut_off();
    if (html_[p] != '=') {
      tag_.attributes.push_back({name, {}});
      continue;
    }
    ++p;
    while (p < n && is_space(html_[p])) ++p;
    if (p >= n) return cut_off();
    const char quote = html_[p];
    if (quote == '"' || quote == '\'') {
      // A quoted value runs to the same quote, through any ">" or line break; without that quote
      // the rest of the text is dropped with the tag.
      const std::size_t close = html_.find(quote, p + 1);
      if (close == std::string_view::npos) return cut_off();
      tag_.attributes.push_back({name, html_.substr(p + 1, close - p - 1)});
      p = close + 1;
      continue;
    }
    if (quote == '>') {
      tag_.attributes.push_back({name, {}});
      pos_ = p + 1;
      return true;
    }
    // Only white space or ">" ends an unquoted value, so "<a href=/x/>" gives "/x/" and is not
    // self-closing.
    const std::size_t value_begin = p;
    while (p < n && !is_space(html_[p]) && html_[p] != '>') ++p;
    if (p >= n) return cut_off();
    tag_.attributes.push_back({name, html_.substr(value_begin, p - value_begin)});
  }
}

void HtmlTagScanner::track_foreign(HtmlTag& tag) {
  if (tag.end) {
    // Closes the innermost frame of this name and every frame opened inside it; an end tag that
    // matches no frame changes nothing.
    for (std::size_t i = foreign_.size(); i > 0; --i) {
      if (foreign_[i - 1].name == tag.name) {
        foreign_.resize(i - 1);
        break;
      }
    }
    return;
  }
  if (in_foreign()) {
    if (!breaks_out_of_foreign(tag)) {
      if (tag.self_closing) return;
      if (tag.name == "svg" || tag.name == "math") {
        foreign_.push_back({tag.name, false});
      } else if (is_html_integration_point(foreign_.back().name, tag)) {
        foreign_.push_back({tag.name, true});
      }
      return;
    }
    foreign_.clear();
  }
  // Tags that stay in foreign content have returned by now, so svg's own image element keeps its
  // name.
  if (tag.name == "image") tag.name = "img";  // as the tree builder reads it
  if ((tag.name == "svg" || tag.name == "math") && !tag.self_closing) {
    foreign_.push_back({tag.name, false});
    return;
  }
  // Only start tags read under HTML's rules get here. A style inside svg sets no raw text, so
  // markup in it is scanned as tags; a title there opens an integration point instead.
  enter_content_of(tag);
}

void HtmlTagScanner::enter_content_of(const HtmlTag& tag) {
  static constexpr std::array<std::string_view, 7> kRawText{"style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"};
  // Self-closing is not looked at: in HTML "<script/>" still opens a script, whose text runs to
  // its end tag.
  if (tag.name == "script") {
    content_ = Content::Script;
  } else if (tag.name == "plaintext") {
    content_ = Content::PlainText;
  } else if (std::find(kRawText.begin(), kRawText.end(), tag.name) != kRawText.end()) {
    content_ = Content::RawText;
  } else {
    return;
  }
  content_end_ = tag.name;
}

const HtmlTag* HtmlTagScanner::next() {
  while (pos_ < html_.size()) {
    switch (content_) {
      case Content::RawText:
        skip_raw_text();
        break;
      case Content::Script:
        skip_script();
        break;
      case Content::PlainText:
        pos_ = html_.size();
        return nullptr;
      case Content::Data:
        break;
    }
    // The skip left pos_ on the end tag or at the end of the text. Without this reset the next
    // call would skip again, as if the element were still open.
    content_ = Content::Data;
    const std::size_t open = html_.find('<', pos_);
    if (open == std::string_view::npos || open + 1 >= html_.size()) break;
    const char c = html_[open + 1];
    if (text::is_ascii_alpha(c) || (c == '/' && open + 2 < html_.size() && text::is_ascii_alpha(html_[open + 2]))) {
      const bool end = c == '/';
      if (!read_tag(open + (end ? 2 : 1), end)) break;
      track_foreign(tag_);
      return &tag_;
    }
    if (c == '!') {
      if (at(open + 2, "--")) {
        skip_comment(open + 4);
      } else if (in_foreign() && at(open + 2, "[CDATA[")) {
        // "<![CDATA[" is nine characters long. Under HTML's rules the same mark is a bogus comment
        // that ends at the first ">".
        pos_ = open + 9;
        skip_to("]]>");
      } else {
        pos_ = open + 2;
        skip_to(">");
      }
    } else if (c == '?' || c == '/') {
      if (at(open + 1, "/>")) {
        pos_ = open + 3;  // "</>" is nothing
      } else {
        pos_ = open + 1;
        skip_to(">");
      }
    } else {
      pos_ = open + 1;  // a "<" of the text
    }
  }
  pos_ = html_.size();
  return nullptr;
}

}  // namespace nuvex::core::grabber
