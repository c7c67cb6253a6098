/*
 * Checks two ways a running download gains an HTTP source: probe_mirrors, which marks the mirrors
 * that may serve, and change_address, which replaces the primary address. Both work on the
 * download's shared context, whose known size, tag and range support decide whether an answer
 * belongs to the same file. Scripted servers give the answers and count the requests, and the
 * tests then read the result from the context's sources, the log and, for an address change, the
 * job's metadata. Two tables cover the single answers; separate tests cover several mirrors at
 * once and a stop in mid-probe.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/transfer/mirror_probe.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/http_server/scripted_server.hpp"

namespace nuvex::engine::transfer {
namespace {

using http::Validators;
using records::EngineError;
using nuvex::testing::http_server::ByteRange;
using nuvex::testing::http_server::Content;
using nuvex::testing::http_server::Reply;
using nuvex::testing::http_server::ScriptedServer;

constexpr std::uint64_t kSize = 1000;
const std::string kBytes = nuvex::testing::fixtures::content_bytes(21, 0, kSize);

// The tag is passed without quotes, while the validators in the tests hold it as it stands in the
// header, with quotes and with W/ in front when weak.
std::unique_ptr<ScriptedServer> origin(std::string bytes = kBytes, std::string etag = "v1", bool weak = false) {
  return ScriptedServer::serving("/f", Content::of(std::move(bytes)).with_etag(std::move(etag), weak));
}

// The shared context of a download of `url` with these mirrors and validators.
std::shared_ptr<http::HttpContext> context_for(const std::string& url, std::vector<std::string> mirrors,
                                               Validators validators,
                                               std::optional<std::pair<std::uint64_t, std::uint64_t>> window = {}) {
  records::DownloadRequest request;
  request.url = url;
  request.mirrors = std::move(mirrors);
  request.window = window;
  http::HttpDefaults defaults;
  // No proxy is used, so the requests reach the test servers directly and their request counts can
  // be trusted.
  defaults.proxy.value = records::ProxyConfig::None{};
  auto context = http::HttpContext::create(defaults, request, url, std::nullopt);
  EXPECT_TRUE(context.has_value());
  (*context)->set_validators(std::move(validators));
  return *context;
}

// The records logged with this message whose url field is `url`.
std::size_t logged(const log::CapturedLog& log, std::string_view message, const std::string& url) {
  const auto records = const_cast<log::CapturedLog&>(log).sink().records();
  return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [&](const log::Record& r) {
    // The whole message must match, so "mirror rejected" does not count "mirror rejected:
    // different size"; a test that wants no rejection at all has to add up both.
    if (r.target != "nuvex_engine::http::download" || r.message != message) return false;
    return std::any_of(r.fields.begin(), r.fields.end(),
                       [&](const log::Field& f) { return f.key == "url" && f.value == url; });
  }));
}

TEST(MirrorProbe, OfThreeMirrorsOnlyTheOneServingTheSameSizeIsVerified) {
  auto primary = origin();
  auto same = origin();
  auto other_size = origin(kBytes.substr(0, kSize - 1));
  auto whole_file = origin();
  // This server has the right file but answers the one-byte request with all of it. It must be
  // rejected as well, since a source that ignores ranges cannot serve a part of the file.
  whole_file->script("/f", {}, Reply().ignore_range());
  const std::vector<std::string> mirrors = {same->url("/f"), other_size->url("/f"), whole_file->url("/f")};
  // The validators are the known size, the stored tag and whether the download supports ranges.
  auto context = context_for(primary->url("/f"), mirrors, {kSize, "\"v1\"", true});
  // The capture has to exist before the probe starts, or the records counted below would be
  // missed.
  log::CapturedLog log;

  probe_mirrors(mirrors, context, {});

  const auto registry = context->sources().mirrors();
  // ASSERT stops the test here if an entry is missing, before the indexing below. The entries
  // stand in the order of the mirrors list.
  ASSERT_EQ(registry.size(), 3u);
  EXPECT_TRUE(registry[0].verified);
  EXPECT_FALSE(registry[1].verified);
  EXPECT_FALSE(registry[2].verified);
  EXPECT_EQ(logged(log, "mirror rejected: different size", mirrors[1]), 1u);
  EXPECT_EQ(logged(log, "mirror rejected", mirrors[2]), 1u);
  EXPECT_EQ(logged(log, "mirror rejected", mirrors[0]) + logged(log, "mirror rejected: different size", mirrors[0]),
            0u);
  // Each mirror was asked for its first byte, once.
  for (const auto* server : {same.get(), other_size.get(), whole_file.get()}) {
    ASSERT_EQ(server->request_count(), 1u);
    // Both ends of a byte range are inclusive, so 0 to 0 is one byte; that is enough, because a
    // partial answer names the file's total size in Content-Range.
    EXPECT_EQ(server->requests()[0].range, (ByteRange{0, 0}));
    // With If-Range, a server whose tag differs would send the whole file and so be rejected,
    // although another tag on a mirror is allowed.
    EXPECT_FALSE(server->requests()[0].header("If-Range").has_value());
  }
  EXPECT_EQ(primary->request_count(), 0u);
}

TEST(MirrorProbe, AStopDuringTheSecondProbeLeavesTheThirdUnprobed) {
  auto primary = origin();
  auto first = origin();
  auto silent = origin();
  // The second mirror takes the request and stays silent, which holds the probe at a known place.
  silent->script("/f", {}, Reply::no_answer());
  auto third = origin();
  const std::vector<std::string> mirrors = {first->url("/f"), silent->url("/f"), third->url("/f")};
  auto context = context_for(primary->url("/f"), mirrors, {kSize, "\"v1\"", true});
  log::CapturedLog log;
  std::stop_source stop;

  // probe_mirrors returns when it is done or stopped, so it runs on its own thread while the test
  // waits for the second request and then asks for the stop.
  std::jthread probe([&] { probe_mirrors(mirrors, context, stop.get_token()); });
  ASSERT_TRUE(silent->wait_for_requests(1));
  stop.request_stop();
  // Joining first makes the registry and the request counts final before they are read.
  probe.join();

  EXPECT_TRUE(context->sources().mirrors()[0].verified);
  EXPECT_FALSE(context->sources().mirrors()[1].verified);
  EXPECT_FALSE(context->sources().mirrors()[2].verified);
  EXPECT_EQ(third->request_count(), 0u);
  // A probe cut short by a stop says nothing about the mirror: it stays unverified, but is not
  // logged as rejected.
  EXPECT_EQ(logged(log, "mirror rejected", mirrors[1]), 0u);
}

// One answer of a mirror and the verdict it must lead to. The script changes the mirror's server
// before the probe; a null final_path means that no final address may be remembered, and a null
// log_message leaves the log unchecked.
struct VerdictCase {
  const char* name;
  std::function<void(ScriptedServer&)> script;
  Validators known;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> window;
  const char* path;          // the mirror's address on its server
  bool verified;
  const char* final_path;    // the remembered final address, when another than the mirror's
  const char* log_message;   // logged when rejected
  ByteRange asked;
};
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

// An unknown size on the mirror is a mismatch when the download knows its own, but passes when
// both are unknown. In the window case the end is exclusive: 200 to 500 is 300 bytes, the known
// size, and the probe asks for byte 200. The mirror's file has 1000 bytes and is still verified,
// so its total is not simply compared with 300.
const VerdictCase kVerdictCases[] = {
    {"SameTotal", [](ScriptedServer&) {}, {kSize, "\"v1\"", true}, {}, "/f", true, nullptr, nullptr, {0, 0}},
    {"SameTotalWithAnotherTagStillCounts", [](ScriptedServer& s) { s.serve("/f", Content::of(kBytes).with_etag("v9")); },
     {kSize, "\"v1\"", true}, {}, "/f", true, nullptr, nullptr, {0, 0}},
    {"TotalOneByteShort", [](ScriptedServer& s) { s.script("/f", {}, Reply().content_range_total(kSize - 1)); },
     {kSize, "\"v1\"", true}, {}, "/f", false, nullptr, "mirror rejected: different size", {0, 0}},
    {"NoContentRangeWhileTheSizeIsKnown", [](ScriptedServer& s) { s.script("/f", {}, Reply().without_header("Content-Range")); },
     {kSize, "\"v1\"", true}, {}, "/f", false, nullptr, "mirror rejected: different size", {0, 0}},
    {"NoContentRangeWhileTheSizeIsUnknown",
     [](ScriptedServer& s) { s.script("/f", {}, Reply().without_header("Content-Range")); },
     {std::nullopt, std::nullopt, true}, {}, "/f", true, nullptr, nullptr, {0, 0}},
    {"WholeFileAnswer", [](ScriptedServer& s) { s.script("/f", {}, Reply().ignore_range()); },
     {kSize, "\"v1\"", true}, {}, "/f", false, nullptr, "mirror rejected", {0, 0}},
    {"LoginRequired", [](ScriptedServer& s) { s.script("/f", {}, Reply::with_status(401)); },
     {kSize, "\"v1\"", true}, {}, "/f", false, nullptr, "mirror rejected", {0, 0}},
    {"NotFound", [](ScriptedServer& s) { s.script("/f", {}, Reply::with_status(404)); },
     {kSize, "\"v1\"", true}, {}, "/f", false, nullptr, "mirror rejected", {0, 0}},
    {"RedirectedThenPartial", [](ScriptedServer& s) { s.script("/old", {}, Reply::redirect_to("/f")); },
     {kSize, "\"v1\"", true}, {}, "/old", true, "/f", nullptr, {0, 0}},
    {"AWindowAsksForItsFirstByteAndComparesItsLength", [](ScriptedServer&) {},
     {300, std::nullopt, true}, std::pair<std::uint64_t, std::uint64_t>{200, 500}, "/f", true, nullptr, nullptr,
     {200, 200}},
};

class MirrorVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(MirrorVerdict, FollowsTheProbesAnswer) {
  const VerdictCase& c = GetParam();
  auto primary = origin();
  auto mirror = origin();
  c.script(*mirror);
  const std::string url = mirror->url(c.path);
  auto context = context_for(primary->url("/f"), {url}, c.known, c.window);
  log::CapturedLog log;

  probe_mirrors({url}, context, {});

  const auto registry = context->sources().mirrors();
  ASSERT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry[0].verified, c.verified);
  // A final address is kept only after a redirect; when the mirror answers under its own address
  // the field must stay empty.
  if (c.final_path) {
    EXPECT_EQ(registry[0].final_url, mirror->url(c.final_path));
  } else {
    EXPECT_FALSE(registry[0].final_url.has_value());
  }
  if (c.log_message) {
    EXPECT_EQ(logged(log, c.log_message, url), 1u);
  }
  ASSERT_FALSE(mirror->requests().empty());
  // The first request is the one compared, as a redirected probe sends a second one to the target.
  EXPECT_EQ(mirror->requests()[0].range, c.asked);
}

INSTANTIATE_TEST_SUITE_P(Cases, MirrorVerdict, ::testing::ValuesIn(kVerdictCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One new address and what must come of it. An empty refused means the change is accepted, and
// requests is the exact number the new server may see: 0 when the change is refused before
// anything is sent, 2 when a redirect is followed.
struct AddressCase {
  const char* name;
  Validators known;
  std::function<void(ScriptedServer&)> script;
  const char* path;  // the new address on its server
  std::optional<EngineError> refused;
  std::size_t requests;
  const char* final_path;  // the new primary's remembered final address
};
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

// Serves the same bytes under another tag, so the size agrees and the tags alone decide the case.
void strong_v2(ScriptedServer& s) { s.serve("/f", Content::of(kBytes).with_etag("v2")); }
void weak_v2(ScriptedServer& s) { s.serve("/f", Content::of(kBytes).with_etag("v2", true)); }
void answer(ScriptedServer& s, Reply reply) { s.script("/f", {}, std::move(reply)); }

// Two different tags refuse the change only when both are strong; a weak or missing one leaves the
// decision to the size. A size known on one side alone is a mismatch, also when it is the download
// that lacks it. Statuses 401 and 407 both become auth_required, while 404, 400 and even the
// successful 204 are reported with their number.
const AddressCase kAddressCases[] = {
    {"SameSizeAndTag", {kSize, "\"v1\"", true}, [](ScriptedServer&) {}, "/f", std::nullopt, 1, nullptr},
    {"BothTagsStrongAndDifferent", {kSize, "\"v1\"", true}, strong_v2, "/f", EngineError::validator_mismatch(), 1,
     nullptr},
    {"StoredTagWeakNewOneStrong", {kSize, "W/\"v1\"", true}, strong_v2, "/f", std::nullopt, 1, nullptr},
    {"StoredTagStrongNewOneWeak", {kSize, "\"v1\"", true}, weak_v2, "/f", std::nullopt, 1, nullptr},
    {"NoStoredTag", {kSize, std::nullopt, true}, strong_v2, "/f", std::nullopt, 1, nullptr},
    {"AnotherSize", {kSize + 1, "\"v1\"", true}, [](ScriptedServer&) {}, "/f", EngineError::validator_mismatch(), 1,
     nullptr},
    {"NoSizeOnEitherSide", {std::nullopt, std::nullopt, true},
     [](ScriptedServer& s) { answer(s, Reply().without_header("Content-Range")); }, "/f", std::nullopt, 1, nullptr},
    {"NoSizeHereButThereIsOne", {std::nullopt, std::nullopt, true}, [](ScriptedServer&) {}, "/f",
     EngineError::validator_mismatch(), 1, nullptr},
    {"DownloadWithoutRangeSupportSendsNothing", {kSize, "\"v1\"", false}, [](ScriptedServer&) {}, "/f",
     EngineError::range_not_supported(), 0, nullptr},
    {"WholeFileAnswer", {kSize, "\"v1\"", true}, [](ScriptedServer& s) { answer(s, Reply().ignore_range()); }, "/f",
     EngineError::range_not_supported(), 1, nullptr},
    {"LoginRequired", {kSize, "\"v1\"", true}, [](ScriptedServer& s) { answer(s, Reply::with_status(401)); }, "/f",
     EngineError::auth_required(), 1, nullptr},
    {"ProxyLoginRequired", {kSize, "\"v1\"", true}, [](ScriptedServer& s) { answer(s, Reply::with_status(407)); },
     "/f", EngineError::auth_required(), 1, nullptr},
    {"NotFound", {kSize, "\"v1\"", true}, [](ScriptedServer& s) { answer(s, Reply::with_status(404)); }, "/f",
     EngineError::http(404), 1, nullptr},
    {"BadRequest", {kSize, "\"v1\"", true}, [](ScriptedServer& s) { answer(s, Reply::with_status(400)); }, "/f",
     EngineError::http(400), 1, nullptr},
    {"PlainOk204", {kSize, "\"v1\"", true}, [](ScriptedServer& s) { answer(s, Reply::with_status(204)); }, "/f",
     EngineError::http(204), 1, nullptr},
    {"RedirectedKeepsTheTarget", {kSize, "\"v1\"", true},
     [](ScriptedServer& s) { s.script("/moved", {}, Reply::redirect_to("/f")); }, "/moved", std::nullopt, 2, "/f"},
};

class ChangeAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ChangeAddress, TakesTheNewAddressOnlyForTheSameFile) {
  const AddressCase& c = GetParam();
  auto primary = origin();
  auto moved = origin();
  c.script(*moved);
  const std::string old_url = primary->url("/f");
  const std::string new_url = moved->url(c.path);
  auto context = context_for(old_url, {}, c.known);
  // The job is created without being run; it is here for its metadata, which change_address has to
  // keep in step with the context.
  auto job = core::JobHandle::create(old_url, core::JobKind::Http, 0).job;
  (*job->lock_meta())->url = old_url;
  // The counter is compared with its value from before the call, so the test does not depend on
  // where it starts.
  const auto counter_before = context->address_counter()->load();

  auto changed = change_address(context, *job, new_url);

  EXPECT_EQ(moved->request_count(), c.requests);
  EXPECT_EQ(primary->request_count(), 0u);
  // A refusal must leave no trace: primary address, counter and the job's URL all stay as they
  // were, so the download can go on from the old address.
  if (c.refused) {
    ASSERT_FALSE(changed.has_value());
    EXPECT_EQ(changed.error(), *c.refused);
    EXPECT_EQ(context->sources().primary_url(), old_url);
    EXPECT_EQ(context->address_counter()->load(), counter_before);
    EXPECT_EQ((*job->lock_meta())->url, old_url);
    return;
  }
  ASSERT_TRUE(changed.has_value()) << records::debug_text(changed.error());
  EXPECT_EQ(context->sources().primary_url(), new_url);
  const auto final_url = c.final_path ? std::optional<std::string>(moved->url(c.final_path)) : std::nullopt;
  EXPECT_EQ(context->sources().primary_final_url(), final_url);
  // One accepted change moves the counter by exactly one, also when the new address redirected.
  EXPECT_EQ(context->address_counter()->load(), counter_before + 1);
  // The guard is kept for both checks below and taken after change_address has returned, as that
  // call updates the same metadata.
  auto meta = job->lock_meta();
  EXPECT_EQ((*meta)->url, new_url);
  // The two places differ without a redirect: the context then remembers no final address, while
  // the job's metadata repeats the new URL as its final one.
  EXPECT_EQ((*meta)->final_url, final_url.value_or(new_url));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangeAddress, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nuvex::engine::transfer
