// Parses arbitrary bytes as a URL, alone and against a base, runs every setter with the rest of the
// input, and checks that each serialization parses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nuvex-base/url/form_urlencoded.hpp"
#include "nuvex-base/url/url.hpp"

namespace {

using nuvex::url::Url;

// Compares the serialized forms, not the Url objects: href must be a fixed point of parse followed
// by href.
void check_round_trip(const Url& url) {
  std::string href = url.href();
  auto again = Url::parse(href);
  if (!again || again->href() != href) std::abort();
  (void)url.origin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t cut = text.find('\n');
  std::string_view input = text.substr(0, cut);
  // Without a newline the whole input is the URL and the setters get an empty value. The npos case
  // needs its own branch, since npos + 1 wraps to 0 and would pass the whole text again.
  std::string_view value = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);

  static const Url base = *Url::parse("https://user:pw@example.com:8080/dir/page?q#f");
  static const Url file_base = *Url::parse("file:///C:/dir/file");
  // The null pointer stands for parsing without a base. Its cast gives the braced list a single
  // element type, which a bare nullptr would prevent.
  for (const Url* against : {static_cast<const Url*>(nullptr), &base, &file_base}) {
    auto url = against ? Url::parse(input, *against) : Url::parse(input);
    if (!url) continue;
    check_round_trip(*url);
    (void)nuvex::url::serialize_form_urlencoded(nuvex::url::parse_form_urlencoded(url->query().value_or("")));
    using Setter = void (Url::*)(std::string_view);
    for (Setter setter : {&Url::set_protocol, &Url::set_username, &Url::set_password, &Url::set_host,
                          &Url::set_hostname, &Url::set_port, &Url::set_pathname, &Url::set_search,
                          &Url::set_hash}) {
      // Each setter works on a fresh copy, so no result depends on the setters run before it.
      Url changed = *url;
      (changed.*setter)(value);
      (void)changed.href();
    }
  }
  return 0;
}
