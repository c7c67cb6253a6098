/*
 * Parses a URL string into a UrlRecord with a state machine, either as a whole, optionally against
 * a base, or from a chosen state to change part of an existing record. Both entry points bound the
 * input size, clean the input with prepare_input and run a Machine over it. Each step hands the
 * byte at p_ to the handler of the current state, which writes to the record, gathers bytes in
 * buffer_ or picks the next state. The loop then moves p_ on by one, so a handler that steps p_
 * back leaves its byte to the next state.
 */
#include "nuvex-base/url/detail/basic_parser.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "nuvex-base/url/detail/ascii.hpp"
#include "nuvex-base/url/detail/host_parser.hpp"
#include "nuvex-base/url/detail/path_rules.hpp"
#include "nuvex-base/url/detail/utf8.hpp"
#include "nuvex-base/url/percent_encoding.hpp"

namespace nuvex::url::detail {
namespace {

// Bytes come out of at() as 0 to 255, so -1 can't be mistaken for one, not even for 0xFF or NUL.
constexpr int eof = -1;

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Trims leading and trailing C0 controls and spaces (whole inputs only), drops every tab and
// newline, and replaces ill-formed UTF-8 so that the machine sees scalar values.
std::string prepare_input(std::string_view input, bool trim) {
  if (trim) {
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  }
  std::string out;
  out.reserve(input.size());
  for (char c : input)
    if (!is_tab_or_newline(c)) out.push_back(c);
  // Runs last because dropping a tab can bring the bytes of one character together: E2 09 82 AC
  // becomes a valid U+20AC.
  return replace_invalid_utf8(out);
}

void shorten_path(UrlRecord& url) {
  // A drive letter acts as the root of a file path, so ".." after "C:" leaves it in place.
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

void append_encoded_byte(std::string& out, char c, EncodeSet set) {
  append_percent_encoded(out, std::string_view(&c, 1), set);
}

// One run of the URL Standard's basic URL parser. Works on bytes: every delimiter is ASCII and a
// code point's percent-encoding is that of its UTF-8 bytes, so a multi-byte character simply passes
// through byte by byte.
class Machine {
 public:
  // Keeps a view of the input and a reference to the record, so both must outlive the machine.
  Machine(std::string_view input, const UrlRecord* base, UrlRecord& url, std::optional<ParserState> state_override)
      : input_(input), base_(base), url_(url), override_(state_override),
        state_(state_override.value_or(ParserState::scheme_start)) {}

  std::expected<void, ParseError> run() {
    const auto n = static_cast<std::ptrdiff_t>(input_.size());
    for (p_ = 0;; ++p_) {
      auto step = run_state(at(p_));
      if (!step) return std::unexpected(step.error());
      if (*step == Step::stop) return {};
      // Tested after the step, so the position past the last byte is run too and a state can
      // finish on eof. A state that steps back there hands eof to its successor: "http:" without a
      // base passes through four states at eof before it fails with empty_host.
      if (p_ >= n) return {};
    }
  }

 private:
  // The value stop ends the run without an error and is returned only under an override, sometimes
  // before the record has changed.
  enum class Step { next, stop };

  int at(std::ptrdiff_t i) const {
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(input_.size())) return eof;
    return static_cast<unsigned char>(input_[static_cast<std::size_t>(i)]);
  }
  std::string_view remaining() const {
    auto next = static_cast<std::size_t>(p_ + 1);
    // At eof p_ + 1 lies past the size, where substr would throw, so the view is empty instead.
    return next <= input_.size() ? input_.substr(next) : std::string_view{};
  }
  std::string_view from_pointer() const {
    auto here = static_cast<std::size_t>(p_);
    return here <= input_.size() ? input_.substr(here) : std::string_view{};
  }
  bool special() const { return url_.is_special(); }
  bool is_special_backslash(int c) const { return c == '\\' && special(); }
  static std::unexpected<ParseError> fail(ParseError e) { return std::unexpected(e); }

  std::expected<Step, ParseError> run_state(int c) {
    switch (state_) {
      case ParserState::scheme_start: return scheme_start(c);
      case ParserState::scheme: return scheme(c);
      case ParserState::no_scheme: return no_scheme(c);
      case ParserState::special_relative_or_authority:
        // The step forward skips the second slash. Anything else, as in "http:x" with an http
        // base, is read again as a relative reference.
        if (c == '/' && remaining().starts_with('/')) {
          state_ = ParserState::special_authority_ignore_slashes;
          ++p_;
        } else {
          state_ = ParserState::relative;
          --p_;
        }
        return Step::next;
      case ParserState::path_or_authority:
        if (c == '/') {
          state_ = ParserState::authority;
        } else {
          state_ = ParserState::path;
          --p_;
        }
        return Step::next;
      case ParserState::relative: return relative(c);
      case ParserState::relative_slash: return relative_slash(c);
      case ParserState::special_authority_slashes:
        state_ = ParserState::special_authority_ignore_slashes;
        if (c == '/' && remaining().starts_with('/'))
          ++p_;
        else
          --p_;
        return Step::next;
      case ParserState::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state_ = ParserState::authority;
          --p_;
        }
        return Step::next;
      case ParserState::authority: return authority(c);
      case ParserState::host:
      case ParserState::hostname: return host(c);
      case ParserState::port: return port(c);
      case ParserState::file: return file(c);
      case ParserState::file_slash: return file_slash(c);
      case ParserState::file_host: return file_host(c);
      case ParserState::path_start: return path_start(c);
      case ParserState::path: return path(c);
      case ParserState::opaque_path: return opaque_path(c);
      case ParserState::query: return query(c);
      case ParserState::fragment:
        // Each state that leads here sets the fragment to an empty string first; a run started in
        // this state needs the caller to have done so.
        if (c != eof) append_encoded_byte(*url_.fragment, static_cast<char>(c), EncodeSet::fragment);
        return Step::next;
    }
    return Step::next;
  }

  std::expected<Step, ParseError> scheme_start(int c) {
    if (c != eof && is_ascii_alpha(static_cast<char>(c))) {
      buffer_.push_back(to_ascii_lower(static_cast<char>(c)));
      state_ = ParserState::scheme;
    } else if (!override_) {
      state_ = ParserState::no_scheme;
      --p_;
    } else {
      return fail(ParseError::relative_url_without_base);
    }
    return Step::next;
  }

  std::expected<Step, ParseError> scheme(int c) {
    if (c != eof && (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
      buffer_.push_back(to_ascii_lower(static_cast<char>(c)));
      return Step::next;
    }
    if (c == ':') {
      // Some changes are refused quietly, leaving the scheme as it was: between special and
      // non-special, to "file" with credentials or a port, and from "file" with an empty host.
      if (override_) {
        if (url_.is_special() != is_special_scheme(buffer_)) return Step::stop;
        if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return Step::stop;
        if (url_.scheme == "file" && url_.host && url_.host->kind == HostKind::empty) return Step::stop;
      }
      url_.scheme = buffer_;
      if (override_) {
        // An https URL with port 80 that is set to http loses the port, as a default port is
        // stored as none.
        if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
        return Step::stop;
      }
      buffer_.clear();
      if (url_.scheme == "file") {
        state_ = ParserState::file;
      } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
        state_ = ParserState::special_relative_or_authority;
      } else if (special()) {
        state_ = ParserState::special_authority_slashes;
      } else if (remaining().starts_with('/')) {
        state_ = ParserState::path_or_authority;
        ++p_;
      } else {
        url_.has_opaque_path = true;
        url_.opaque_path.clear();
        state_ = ParserState::opaque_path;
      }
      return Step::next;
    }
    if (!override_) {
      buffer_.clear();
      state_ = ParserState::no_scheme;
      // The text had no scheme after all, so it is read again from the start: the loop raises -1
      // to 0. In "a/b" this happens at the slash.
      p_ = -1;
      return Step::next;
    }
    return fail(ParseError::relative_url_without_base);
  }

  std::expected<Step, ParseError> no_scheme(int c) {
    if (base_ == nullptr) return fail(ParseError::relative_url_without_base);
    // A base with an opaque path has no segments to resolve against, so only a fragment such as
    // "#x" can be applied to it.
    if (base_->has_opaque_path && c != '#') return fail(ParseError::relative_url_with_cannot_be_a_base_base);
    if (base_->has_opaque_path) {
      url_.scheme = base_->scheme;
      url_.has_opaque_path = true;
      url_.opaque_path = base_->opaque_path;
      url_.query = base_->query;
      url_.fragment = std::string();
      state_ = ParserState::fragment;
    } else if (base_->scheme != "file") {
      state_ = ParserState::relative;
      --p_;
    } else {
      state_ = ParserState::file;
      --p_;
    }
    return Step::next;
  }

  void take_base_authority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  // base_ is non-null here, since no_scheme and scheme check it before heading this way.
  // parse_with_override passes null, so it must not start in this state.
  std::expected<Step, ParseError> relative(int c) {
    url_.scheme = base_->scheme;
    if (c == '/' || is_special_backslash(c)) {
      state_ = ParserState::relative_slash;
      return Step::next;
    }
    // With an empty input nothing below changes these copies, and the result is the base without
    // its fragment.
    take_base_authority();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      url_.query = std::string();
      state_ = ParserState::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = ParserState::fragment;
    } else if (c != eof) {
      url_.query.reset();
      // Drops the base's last segment: "c" against "/a/b" gives "/a/c".
      shorten_path(url_);
      state_ = ParserState::path;
      --p_;
    }
    return Step::next;
  }

  std::expected<Step, ParseError> relative_slash(int c) {
    if (special() && (c == '/' || c == '\\')) {
      state_ = ParserState::special_authority_ignore_slashes;
    } else if (c == '/') {
      state_ = ParserState::authority;
    } else {
      // One slash keeps the base's authority and starts a new path; two begin a new authority.
      take_base_authority();
      state_ = ParserState::path;
      --p_;
    }
    return Step::next;
  }

  std::expected<Step, ParseError> authority(int c) {
    if (c == '@') {
      // The earlier '@' turned out to be part of the credentials: "u@v@h" gives the username
      // "u%40v" and the host "h".
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char b : buffer_) {
        // Only the first colon splits name from password. The flag outlasts the buffer, so text
        // before a later '@' goes on in the password.
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_encoded_byte(password_token_seen_ ? url_.password : url_.username, b, EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (c == eof || c == '/' || c == '?' || c == '#' || is_special_backslash(c)) {
      if (at_sign_seen_ && buffer_.empty()) return fail(ParseError::empty_host);
      p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = ParserState::host;
    } else {
      buffer_.push_back(static_cast<char>(c));
    }
    return Step::next;
  }

  std::expected<Step, ParseError> host(int c) {
    if (override_ && url_.scheme == "file") {
      --p_;
      state_ = ParserState::file_host;
      return Step::next;
    }
    // Colons in brackets belong to an IPv6 address, as in "[::1]:80", where only the last one
    // begins the port.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail(ParseError::empty_host);
      // Stops before the host is parsed, so the old host stays when a hostname run meets a port.
      if (override_ == ParserState::hostname) return Step::stop;
      auto parsed = parse_host(buffer_, !special());
      if (!parsed) return fail(parsed.error());
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = ParserState::port;
      return Step::next;
    }
    if (c == eof || c == '/' || c == '?' || c == '#' || is_special_backslash(c)) {
      --p_;
      if (special() && buffer_.empty()) return fail(ParseError::empty_host);
      // An empty host can't carry credentials or a port, so the record is left as it is.
      if (override_ && buffer_.empty() && (url_.includes_credentials() || url_.port)) return Step::stop;
      auto parsed = parse_host(buffer_, !special());
      if (!parsed) return fail(parsed.error());
      url_.host = std::move(*parsed);
      buffer_.clear();
      state_ = ParserState::path_start;
      if (override_) return Step::stop;
      return Step::next;
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_.push_back(static_cast<char>(c));
    return Step::next;
  }

  std::expected<Step, ParseError> port(int c) {
    if (c != eof && is_ascii_digit(static_cast<char>(c))) {
      buffer_.push_back(static_cast<char>(c));
      return Step::next;
    }
    // Under an override any non-digit ends the number, so "80x" sets port 80, while "x" has no
    // digits and fails.
    if (c == eof || c == '/' || c == '?' || c == '#' || is_special_backslash(c) || override_) {
      if (!buffer_.empty()) {
        std::uint32_t value = 0;
        for (char d : buffer_) {
          value = value * 10 + static_cast<std::uint32_t>(d - '0');
          // Checked after each digit, so value is at most 65535 before the next one and the
          // product can't overflow 32 bits. Leading zeros do no harm: "00080" is 80.
          if (value > std::numeric_limits<std::uint16_t>::max()) return fail(ParseError::invalid_port);
        }
        auto number = static_cast<std::uint16_t>(value);
        if (default_port(url_.scheme) == number)
          url_.port.reset();
        else
          url_.port = number;
        buffer_.clear();
        if (override_) return Step::stop;
      }
      if (override_) return fail(ParseError::invalid_port);
      state_ = ParserState::path_start;
      --p_;
      return Step::next;
    }
    return fail(ParseError::invalid_port);
  }

  std::expected<Step, ParseError> file(int c) {
    url_.scheme = "file";
    url_.host = Host{};
    if (c == '/' || c == '\\') {
      state_ = ParserState::file_slash;
    } else if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c == '?') {
        url_.query = std::string();
        state_ = ParserState::query;
      } else if (c == '#') {
        url_.fragment = std::string();
        state_ = ParserState::fragment;
      } else if (c != eof) {
        url_.query.reset();
        // A drive letter replaces the whole base path; anything else replaces only its last
        // segment.
        if (!starts_with_windows_drive_letter(from_pointer()))
          shorten_path(url_);
        else
          url_.path.clear();
        state_ = ParserState::path;
        --p_;
      }
    } else {
      state_ = ParserState::path;
      --p_;
    }
    return Step::next;
  }

  std::expected<Step, ParseError> file_slash(int c) {
    if (c == '/' || c == '\\') {
      state_ = ParserState::file_host;
      return Step::next;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0]))
        url_.path.push_back(base_->path[0]);
    }
    state_ = ParserState::path;
    --p_;
    return Step::next;
  }

  std::expected<Step, ParseError> file_host(int c) {
    if (c != eof && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_.push_back(static_cast<char>(c));
      return Step::next;
    }
    --p_;
    if (!override_ && is_windows_drive_letter(buffer_)) {
      // The buffer is kept: it becomes the first path segment.
      state_ = ParserState::path;
    } else if (buffer_.empty()) {
      url_.host = Host{};
      if (override_) return Step::stop;
      state_ = ParserState::path_start;
    } else {
      auto parsed = parse_host(buffer_, !special());
      if (!parsed) return fail(parsed.error());
      if (parsed->text == "localhost") *parsed = Host{};
      url_.host = std::move(*parsed);
      if (override_) return Step::stop;
      buffer_.clear();
      state_ = ParserState::path_start;
    }
    return Step::next;
  }

  std::expected<Step, ParseError> path_start(int c) {
    if (special()) {
      state_ = ParserState::path;
      if (c != '/' && c != '\\') --p_;
    } else if (!override_ && c == '?') {
      url_.query = std::string();
      state_ = ParserState::query;
    } else if (!override_ && c == '#') {
      url_.fragment = std::string();
      state_ = ParserState::fragment;
    } else if (c != eof) {
      state_ = ParserState::path;
      if (c != '/') --p_;
    } else if (override_ && !url_.host) {
      url_.path.emplace_back();
    }
    return Step::next;
  }

  std::expected<Step, ParseError> path(int c) {
    bool slash = c == '/' || is_special_backslash(c);
    if (c == eof || slash || (!override_ && (c == '?' || c == '#'))) {
      // A dot segment isn't stored, but at the end of the path an empty segment takes its place to
      // keep the final slash: "/a/b/.." gives "/a/".
      if (is_double_dot_segment(buffer_)) {
        shorten_path(url_);
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(buffer_)) {
        if (!slash) url_.path.emplace_back();
      } else {
        // Applies only to the first segment of a file path, where "C|" is stored as "C:".
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
        url_.path.push_back(buffer_);
      }
      buffer_.clear();
      if (c == '?') {
        url_.query = std::string();
        state_ = ParserState::query;
      } else if (c == '#') {
        url_.fragment = std::string();
        state_ = ParserState::fragment;
      }
      return Step::next;
    }
    append_encoded_byte(buffer_, static_cast<char>(c), EncodeSet::path);
    return Step::next;
  }

  // The path is one string here, so slashes and dots have no special meaning and are kept as they
  // come.
  std::expected<Step, ParseError> opaque_path(int c) {
    if (c == '?') {
      url_.query = std::string();
      state_ = ParserState::query;
    } else if (c == '#') {
      url_.fragment = std::string();
      state_ = ParserState::fragment;
    } else if (c == ' ') {
      // A space right before the query or fragment is encoded so that it survives serialization.
      std::string_view rest = remaining();
      if (rest.starts_with('?') || rest.starts_with('#'))
        url_.opaque_path += "%20";
      else
        url_.opaque_path.push_back(' ');
    } else if (c != eof) {
      append_encoded_byte(url_.opaque_path, static_cast<char>(c), EncodeSet::c0_control);
    }
    return Step::next;
  }

  std::expected<Step, ParseError> query(int c) {
    if ((!override_ && c == '#') || c == eof) {
      // The query is collected raw and encoded in one go, with the set chosen by the scheme.
      // url_.query must already hold a string, and the new text goes after what is there.
      append_percent_encoded(*url_.query, buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
      buffer_.clear();
      if (c == '#') {
        url_.fragment = std::string();
        state_ = ParserState::fragment;
      }
    } else {
      buffer_.push_back(static_cast<char>(c));
    }
    return Step::next;
  }

  std::string_view input_;
  const UrlRecord* base_;
  UrlRecord& url_;
  std::optional<ParserState> override_;
  ParserState state_;
  // Signed, because it drops to -1 when the input is read again from its first byte.
  std::ptrdiff_t p_ = 0;
  // Bytes of the part being read. It must be empty when the next part begins, except that
  // file_host passes a drive letter on to path.
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

std::expected<UrlRecord, ParseError> parse_record(std::string_view input, const UrlRecord* base) {
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(ParseError::overflow);
  std::string prepared = prepare_input(input, true);
  UrlRecord url;
  auto done = Machine(prepared, base, url, std::nullopt).run();
  if (!done) return std::unexpected(done.error());
  return url;
}

std::expected<void, ParseError> parse_with_override(std::string_view input, UrlRecord& url,
                                                    ParserState state_override) {
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(ParseError::overflow);
  std::string prepared = prepare_input(input, false);
  // Changes go straight into the caller's record as the states run, so an error doesn't undo the
  // earlier ones.
  return Machine(prepared, nullptr, url, state_override).run();
}

}  // namespace nuvex::url::detail
