/*
 * Tests the command table and the way of a call through it: the name is looked up, the arguments
 * are read, the body runs, and a reply channel carries one answer back. Most calls go to an app
 * without a Core, so a command that needs managed state is refused before its body can use it. Two
 * tests build a descriptor of their own and hand it to dispatch_descriptor, which spares them an
 * entry in the table.
 */
#include "app/commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "support/calls.hpp"

namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::error_of;
using testing::start_call;

std::shared_ptr<HeadlessApp> app_without_core() { return std::make_shared<HeadlessApp>(); }

Handled<NoValue> throwing(CommandContext&, const NoArgs&) { throw std::runtime_error("body went wrong"); }

TEST(CommandTable, Holds121UniqueNamesOf6To26BytesWith12Synchronous) {
  std::set<std::string_view> names;
  std::set<std::string_view> sync;
  for (const CommandDescriptor* d : command_table()) {
    names.insert(d->name);
    EXPECT_GE(d->name.size(), 6U) << d->name;
    EXPECT_LE(d->name.size(), 26U) << d->name;
    if (d->runs == Runs::sync) sync.insert(d->name);
  }
  // Both sizes matter: a name entered twice would leave the table at 121 but shrink the set to
  // 120.
  EXPECT_EQ(command_table().size(), 121U);
  EXPECT_EQ(names.size(), 121U);
  // The synchronous names are listed in full, so moving a command between sync and async fails
  // here until this list is changed too.
  EXPECT_EQ(sync, (std::set<std::string_view>{"set_update_config", "app_run_id", "system_profile", "native_material",
                                              "media_plan", "media_jobs", "media_cancel", "media_clear",
                                              "account_profile", "relay_snapshot", "relay_command",
                                              "update_config"}));
  // Pointers are compared, so the lookup has to return the table's own descriptor and not an equal
  // one from elsewhere.
  for (const CommandDescriptor* d : command_table()) EXPECT_EQ(find_command(d->name), d);
}

TEST(CommandTable, NamesMatchExactly) {
  // Near misses of real names: another case, a space at either end, a bare prefix, the empty name,
  // and one text shorter and one longer than "hf_search".
  for (std::string_view name : {"Bootstrap", "bootstrap ", " bootstrap", "boot", "", "hf_se", "hf_searchx"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(find_command(name), nullptr);
    EXPECT_FALSE(start_call(app_without_core(), std::string(name)).known);
  }
  EXPECT_EQ(not_found_text("Bootstrap"), "Command Bootstrap not found");
}

TEST(Dispatch, ASynchronousCommandAnswersBeforeTheCallReturns) {
  auto pending = start_call(app_without_core(), "relay_snapshot");
  ASSERT_TRUE(pending.known);
  // try_recv does not wait, so a reply is here only if the command settled it inside start_call.
  auto reply = pending.reply.try_recv();
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(testing::json_of(*reply).starts_with(R"({"source":"native",)")) << testing::json_of(*reply);
}

// The command layer reads the arguments before any body runs: a missing or mistyped `command`
// never reaches the relay; an undeclared key is ignored.
TEST(Dispatch, ArgumentsAreReadBeforeTheBody) {
  struct Case {
    std::string_view name;
    std::string_view args;
    std::string_view error;
  };
  // "Unknown Relay command" is the answer of the body, so those rows show that the arguments were
  // accepted. The rows beginning "invalid args" stop earlier, and their text names the JSON type
  // that was found.
  const Case cases[] = {
      {"relay_command", R"({})", "invalid args `command` for command `relay_command`: missing field `command`"},
      {"relay_command", R"({"command":"Pause"})", "Unknown Relay command"},
      {"relay_command", R"({"command":"Pause","other":"x"})", "Unknown Relay command"},
      {"relay_command", R"({"command":5})",
       "invalid args `command` for command `relay_command`: invalid type: integer `5`, expected a string"},
      {"relay_command", R"({"command":["pause"]})",
       "invalid args `command` for command `relay_command`: invalid type: sequence, expected a string"},
  };
  auto app = app_without_core();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.args));
    EXPECT_EQ(error_of(call(app, std::string(c.name), c.args)), c.error);
  }
}

// A command of a subsystem the build lacks reads its arguments, then refuses.
struct StubArgs {
  std::string command;
};
constexpr auto json_record(std::type_identity<StubArgs>) {
  return json::record<StubArgs>("StubArgs", json::field("command", &StubArgs::command));
}

TEST(Dispatch, AnUnbuiltCommandReadsItsArgumentsThenRefuses) {
  static constexpr CommandDescriptor stub = unavailable<StubArgs>("stub_command", Runs::sync);
  auto app = app_without_core();
  auto dispatch = [&](std::string_view args_json) {
    auto [sender, receiver] = concurrency::make_oneshot<Reply>();
    // The sender sits behind a shared_ptr so that the lambda given to ReplyChannel can be copied
    // without copying the sender.
    auto shared = std::make_shared<concurrency::OneshotSender<Reply>>(std::move(sender));
    EXPECT_TRUE(dispatch_descriptor(stub, Invocation{"stub_command", *json::parse(args_json), "main", app,
                                                     ReplyChannel([shared](Reply r) { (void)shared->send(std::move(r)); })}));
    // The stub is declared Runs::sync, so its reply must be there without waiting. A missing one
    // turns into a text that matches no expected error, so the check fails without reading an
    // empty optional.
    auto reply = receiver.try_recv();
    return reply ? error_of(*reply) : std::string("(no reply)");
  };
  EXPECT_EQ(dispatch(R"({})"), "invalid args `command` for command `stub_command`: missing field `command`");
  EXPECT_EQ(dispatch(R"({"command":"pause"})"), "stub_command is not available in this build");
}

TEST(Dispatch, ACommandTakingTheCoreRefusesWithoutManagedState) {
  EXPECT_EQ(error_of(call(app_without_core(), "bootstrap")), "state not managed: `core` for command `bootstrap`");
}

TEST(Dispatch, AThrowingBodyIsRejectedAndLoggedOnceAndThePoolLivesOn) {
  // Static storage keeps the descriptor alive beyond this scope, should the pool still refer to
  // it. The `captured` log is declared before `app`, so it is destroyed after it and can still
  // take records while the app shuts down.
  static constexpr CommandDescriptor d = command<&throwing>("throwing_cmd", Runs::async, false);
  log::CapturedLog captured;
  auto app = app_without_core();

  auto [sender, receiver] = concurrency::make_oneshot<Reply>();
  auto shared = std::make_shared<concurrency::OneshotSender<Reply>>(std::move(sender));
  auto invocation = std::make_shared<Invocation>(
      Invocation{"throwing_cmd", json::Value(), "main", app, ReplyChannel([shared](Reply r) { (void)shared->send(std::move(r)); })});
  ASSERT_TRUE(dispatch_descriptor(d, std::move(*invocation)));
  const auto& clock = concurrency::steady_clock();
  // The body runs on the pool, so the test has to wait. The 30 seconds are an upper limit for a
  // slow machine, not a fixed delay.
  auto reply = receiver.recv_until(clock, clock.now() + std::chrono::seconds(30));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(error_of(*reply), "body went wrong");
  // Other records may be in the log, so only those with the "panic: " prefix are counted. The
  // count is checked after the loop, because a loop that finds no record would pass without
  // checking anything.
  int panics = 0;
  for (const auto& record : captured.sink().records()) {
    if (record.message.starts_with("panic: ")) {
      ++panics;
      EXPECT_EQ(record.target, "VANDU");
      EXPECT_NE(record.body().find("throwing_cmd"), std::string::npos);
    }
  }
  EXPECT_EQ(panics, 1);
  // Another task of the pool still runs.
  EXPECT_EQ(error_of(call(app, "account_sign_out")), "state not managed: `account` for command `account_sign_out`");
}

TEST(ReplyChannel, SettlesOnceAndRejectsWhenDroppedUnsettled) {
  std::vector<Reply> seen;
  {
    // The callback writes to `seen` by reference, so each channel has to be gone before `seen` is.
    // The first channel adds one reply: its second settle is refused and its destruction adds
    // nothing. The dropped channel adds kNoReplyText, which makes the two entries expected below.
    ReplyChannel channel([&](Reply r) { seen.push_back(std::move(r)); });
    EXPECT_TRUE(channel.settle(JsonReply{"1"}));
    EXPECT_FALSE(channel.settle(JsonReply{"2"}));
  }
  { ReplyChannel dropped([&](Reply r) { seen.push_back(std::move(r)); }); }
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0], Reply(JsonReply{"1"}));
  EXPECT_EQ(seen[1], Reply(ErrorReply{std::string(kNoReplyText)}));
}

}  // namespace
}  // namespace nuvex::app::commands
