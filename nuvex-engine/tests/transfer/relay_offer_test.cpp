/*
 * Checks the JSON offer that relay_offer_json builds for a download, and the record that
 * register_relay_offer leaves in the relay. OfferRig holds a request, a final URL and validators.
 * A test changes these fields first and then calls offer(), which builds a fresh HttpContext from
 * their current values. Results are compared as serialized JSON text, so nulls and escapes have to
 * match exactly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/transfer/relay_offer.hpp"
#include "nuvex-engine/transfer/relay_registration.hpp"

namespace nuvex::engine::transfer {
namespace {

using records::DownloadRequest;

// A 4 MiB https file with a strong tag, two extra headers and a cookie.
struct OfferRig {
  DownloadRequest request;
  // Differs from request.url in scheme and host, so the offer's url field shows that the final URL
  // is offered and not the requested one.
  std::optional<std::string> final_url = "https://cdn.example.test/v/video.mp4";
  http::Validators validators{kRelayMinimumSize, "\"v1\"", true};

  OfferRig() {
    request.url = "http://files.example.test/video.mp4";
    // X-Token is given twice: the offer holds a single lower-case x-token with the later value,
    // "last".
    request.headers = {{"X-Token", "abc"}, {"Accept-Language", "de"}, {"X-Token", "last"}};
    request.cookies = "sid=1";
  }
  json::Value offer(const OfferFacts& facts) {
    http::HttpDefaults defaults;
    defaults.user_agent = "Vandu/test";
    auto context = http::HttpContext::create(defaults, request, request.url, final_url);
    EXPECT_TRUE(context.has_value());
    (*context)->set_validators(validators);
    return relay_offer_json(request, **context, facts);
  }
};

const OfferFacts kFacts{"3f2a0000-0000-4000-8000-000000000001", std::nullopt, "video.mp4"};

TEST(RelayOffer, TheOfferOfAnEligibleDownloadReadsAsThePhoneExpects) {
  OfferRig rig;
  const std::string text = json::to_text(rig.offer(kFacts));
  // Keys stand in byte order, which puts User-Agent before accept. Values that were not set, such
  // as maxRange, appear as null instead of being left out.
  EXPECT_EQ(text,
            R"({"downloadId":"3f2a0000-0000-4000-8000-000000000001","etag":"\"v1\"","expiresAt":null,"fileName":"video.mp4",)"
            R"("headers":{"User-Agent":"Vandu/test","accept":"*/*","accept-encoding":"identity","accept-language":"de",)"
            R"("cookie":"sid=1","x-token":"last"},)"
            R"("lastModified":null,"maxConcurrent":2,"maxRange":null,"resolve":null,"totalSize":4194304,)"
            R"("url":"https://cdn.example.test/v/video.mp4"})");
}

TEST(RelayOffer, AWeakTagIsNullBesideALastModifiedAndAResolveSourceIsAnObject) {
  OfferRig rig;
  rig.validators.etag = "W/\"v1\"";
  rig.request.max_request_size = 1048576;
  rig.request.relay_source = records::RelaySource{"https://video.example.test/watch", "137"};
  const json::Value offer = rig.offer(OfferFacts{"id", "Wed, 21 Oct 2015 07:28:00 GMT", "f"});
  EXPECT_EQ(json::to_text(*offer.find("etag")), "null");
  EXPECT_EQ(json::to_text(*offer.find("lastModified")), R"("Wed, 21 Oct 2015 07:28:00 GMT")");
  EXPECT_EQ(json::to_text(*offer.find("maxRange")), "1048576");
  EXPECT_EQ(json::to_text(*offer.find("resolve")), R"({"formatId":"137","pageUrl":"https://video.example.test/watch"})");
}

TEST(RelayOffer, AHeaderValueWithAByteAbove126IsLeftOutAndTheOthersStay) {
  OfferRig rig;
  // The last letter of the first value is the bytes C3 A9, both above 126, so x-name is dropped
  // whole. The tab (byte 9) is kept and shows up as a JSON escape in the expected text. Assigning
  // the list also removes the rig's own headers, hence no accept-language.
  rig.request.headers = {{"X-Name", "caf\xc3\xa9"}, {"X-Tab", "a\tb"}};
  const json::Value offer = rig.offer(kFacts);
  EXPECT_EQ(json::to_text(*offer.find("headers")), R"({"User-Agent":"Vandu/test","accept":"*/*","accept-encoding":"identity","cookie":"sid=1","x-tab":"a\tb"})");
}

TEST(RelayOffer, TheFileNameFallsBackToDownload) {
  EXPECT_EQ(offer_file_name(std::nullopt), "download");
  // A path that ends in a slash has an empty filename part, so it falls back like a missing path.
  EXPECT_EQ(offer_file_name(std::filesystem::path("/data/")), "download");
  EXPECT_EQ(offer_file_name(std::filesystem::path("/data/a b.iso")), "a b.iso");
  // FF can't occur in UTF-8; it is replaced by U+FFFD, whose encoding is EF BF BD.
  EXPECT_EQ(offer_file_name(std::filesystem::path("/data/\xff.bin")), "\xef\xbf\xbd.bin");
}

TEST(RelayOffer, RegisteringAddsTheStallTimeAndBlockSizeAndRecordsTheDownload) {
  concurrency::ManualClock clock;
  relay::Relay relay(relay::RelayOptions{.clock = &clock});
  OfferRig rig;
  auto written = std::make_shared<relay::AtomicProgress>();
  // The size passed here is 8 MiB while the offer's totalSize says 4 MiB, so the check on
  // total_size below shows that the record takes the argument.
  RelayOffer registered =
      register_relay_offer(relay, "dl-1", "item-9", rig.offer(kFacts), "video.mp4", 8388608, written);
  EXPECT_EQ(json::to_text(*registered.offer.find("stallTimeoutMs")),
            std::to_string(relay::phone_stall_timeout().count()));
  EXPECT_EQ(json::to_text(*registered.offer.find("blockSize")), "4194304");
  // Set only after registering: the record has to read the shared progress live, not keep the
  // value it had at registration.
  written->set(1000);
  auto state = relay.lock_state();
  const auto& download = state->downloads.at("dl-1");
  EXPECT_EQ(download.total_size, 8388608u);
  EXPECT_EQ(download.written(), 1000u);
  EXPECT_EQ(download.counters, registered.counters);
}

}  // namespace
}  // namespace nuvex::engine::transfer
