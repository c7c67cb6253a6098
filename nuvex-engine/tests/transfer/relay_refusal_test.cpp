/*
 * Checks which reason relay_refusal gives for not offering a download to the relay, or that it
 * gives none. Each case starts from an Offer that passes, applies one change function to it and
 * compares the answer. Cases that break several conditions at once pin down the order of the
 * checks, since only the first failing one is reported.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "nuvex-engine/transfer/relay_offer.hpp"

namespace nuvex::engine::transfer {
namespace {

using records::DownloadRequest;

// A download that passes every check: a 4 MiB https file with a strong tag.
struct Offer {
  DownloadRequest request;
  std::optional<std::string> final_url;
  // Exactly the minimum size, so the unchanged offer also proves that the limit itself is
  // accepted; the OneByteBelow4MiB case covers 4194303.
  http::Validators validators{kRelayMinimumSize, "\"v1\"", true};
  std::optional<std::string> last_modified;
  bool resumable = true;

  Offer() { request.url = "https://files.example.test/video.mp4"; }
};

struct RefusalCase {
  const char* name;
  std::function<void(Offer&)> change;
  // Empty means the download is accepted.
  std::optional<std::string> refusal;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusalCase; without it a failure would print the raw bytes of the case.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const RefusalCase kRefusalCases[] = {
    {"EverythingInOrder", [](Offer&) {}, std::nullopt},
    {"AWindow", [](Offer& o) { o.request.window = std::pair<std::uint64_t, std::uint64_t>{0, 100}; },
     "part of a video"},
    {"AnEmptyWindowIsNoWindow", [](Offer& o) { o.request.window = std::pair<std::uint64_t, std::uint64_t>{5, 5}; },
     std::nullopt},
    {"AWindowBeforeNoRangeSupport",
     [](Offer& o) {
       o.request.window = std::pair<std::uint64_t, std::uint64_t>{0, 100};
       // Would be refused by itself as not resumable, but the window is checked earlier.
       o.resumable = false;
     },
     "part of a video"},
    {"NoRangeSupport", [](Offer& o) { o.resumable = false; }, "the server doesn't support resuming"},
    {"UnknownSize", [](Offer& o) { o.validators.total_size.reset(); }, "unknown size"},
    {"PostBeforeLoginAndSize",
     [](Offer& o) {
       // Three faults at once: the method, the login and a size of 10 bytes. The method is the one
       // reported.
       o.request.method = records::HttpMethod::Post;
       o.request.auth = records::Credentials{"u", "p"};
       o.validators.total_size = 10;
     },
     "not a plain download request"},
    {"ARequestBody", [](Offer& o) { o.request.body = "a=1"; }, "not a plain download request"},
    {"SiteLogin", [](Offer& o) { o.request.auth = records::Credentials{"u", "p"}; }, "site login"},
    {"OneByteBelow4MiB", [](Offer& o) { o.validators.total_size = kRelayMinimumSize - 1; }, "too small"},
    {"PlainHttp", [](Offer& o) { o.request.url = "http://files.example.test/video.mp4"; }, "not HTTPS"},
    {"PlainHttpRedirectedToHttps",
     [](Offer& o) {
       o.request.url = "http://files.example.test/video.mp4";
       // The https rule looks at where the redirects ended, so an http request URL is no obstacle
       // here.
       o.final_url = "https://cdn.example.test/video.mp4";
     },
     std::nullopt},
    {"WeakTagAlone", [](Offer& o) { o.validators.etag = "W/\"v1\""; }, "the server gives no version tag"},
    {"WeakTagWithADate",
     [](Offer& o) {
       o.validators.etag = "W/\"v1\"";
       // A date makes up for a weak tag, which is refused when it stands alone.
       o.last_modified = "Wed, 21 Oct 2015 07:28:00 GMT";
     },
     std::nullopt},
    {"ARelaySourceWithoutValidators",
     [](Offer& o) {
       o.validators.etag.reset();
       // With a relay source neither a tag nor a date is required.
       o.request.relay_source = records::RelaySource{"https://video.example.test/watch", "137"};
     },
     std::nullopt},
};

class RelayRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RelayRefusal, IsTheFirstFailingCheck) {
  const RefusalCase& c = GetParam();
  Offer offer;
  // Must run before the context is created, because the context is built from the changed URL and
  // validators.
  c.change(offer);
  auto context = http::HttpContext::create(http::HttpDefaults{}, offer.request, offer.request.url, offer.final_url);
  ASSERT_TRUE(context.has_value()) << records::debug_text(context.error());
  (*context)->set_validators(offer.validators);
  EXPECT_EQ(relay_refusal(offer.request, **context, offer.last_modified, offer.resumable), c.refusal);
}

// The case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, RelayRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::transfer
