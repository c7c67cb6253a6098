/*
 * Runs one download in which a paired phone can fetch part of the bytes. The service loop and this
 * code meet in one Relay object, whose state is read and changed here under `lock_state`. The
 * order is fixed: sign in, set the account and the switch, start the loop, wait for a usable
 * phone, and only then start the engine job and poll it to its end. Messages go to stderr, and
 * stdout gets only the final path.
 */
#include "tools/vandu-fetch/relay_fetch.hpp"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "app/account/account_state.hpp"
#include "app/account/password_sign_in.hpp"
#include "app/account/relay_provider.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/relay/memory_values.hpp"
#include "nuvex-engine/relay/mtp/libmtp_backend.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/service/service_loop.hpp"
#include "nuvex-engine/transfer/http_transfer.hpp"
#include "tools/vandu-fetch/progress_line.hpp"

namespace nuvex::tools::fetch {

namespace {

using namespace std::chrono_literals;
namespace relay = engine::relay;

// Used both for the wait for the phone and for the job loop, so either can notice a change up to
// 200 ms late.
constexpr auto kPoll = 200ms;

// The signed-in account with the relay's stored values kept for this run only: nothing of the
// run (pair keys, the phone list, the switch) stays on disk.
class RunOnlyValues final : public relay::RelayAccount {
 public:
  // Everything but `load_value` and `store_value` goes on to the wrapped account, so tokens and
  // reports still reach the real one.
  explicit RunOnlyValues(std::shared_ptr<relay::RelayAccount> account) : account_(std::move(account)) {}

  std::optional<std::string> user_id() const override { return account_->user_id(); }
  std::optional<std::string> email() const override { return account_->email(); }
  std::string device_id() const override { return account_->device_id(); }
  std::string device_name() const override { return account_->device_name(); }
  std::pair<std::string, std::string> service_endpoint() const override { return account_->service_endpoint(); }
  std::optional<std::string> fresh_access_token() override { return account_->fresh_access_token(); }
  std::expected<bool, std::string> paired_devices(const std::string& pairing_id, const std::string& phone) override {
    return account_->paired_devices(pairing_id, phone);
  }
  // The values start empty, so the relay finds nothing stored at the start of a run and sees only
  // what it stored during it.
  std::optional<std::string> load_value(const std::string& key) const override { return values_.load(key); }
  void store_value(const std::string& key, const std::optional<std::string>& value) override {
    values_.store(key, value);
  }
  void report(const std::string& phone, std::chrono::system_clock::time_point started, std::uint64_t bytes,
              const std::string& outcome) override {
    account_->report(phone, started, bytes, outcome);
  }

 private:
  std::shared_ptr<relay::RelayAccount> account_;
  relay::MemoryValues values_;
};

// Gives the exit code 1, so a caller can print and leave in one statement.
int failed(const std::string& text) {
  std::fprintf(stderr, "vandu-fetch: %s\n", text.c_str());
  return 1;
}

// The sign-in works on the account object itself, so the pointer returned already holds the
// session. The prefix of the error text tells which of the two steps failed.
std::expected<std::shared_ptr<app::account::AccountState>, std::string> signed_in(const RelayFetch& o) {
  app::account::AccountService service{o.service, o.api_key, o.service_ca};
  auto http = app::account::account_http_client(service);
  if (!http) return std::unexpected("account client: " + http.error());
  // No account folder: the session lives in memory for this run, under a device id of its own.
  auto account = std::make_shared<app::account::AccountState>(std::filesystem::path(), platform::new_uuid(), service,
                                                              std::move(*http), nullptr);
  if (auto in = app::account::sign_in(*account, o.email, o.password); !in) return std::unexpected("sign-in: " + in.error());
  return account;
}

// Returns a function that starts a worker, not a worker. Options and outbox are captured by copy,
// so the function does not depend on `o` staying alive.
std::function<relay::mtp::MtpWorker()> usb_starter(const RelayFetch& o) {
  relay::mtp::MtpWorkerOptions options;
  options.package_id = o.package;
  if (o.outbox) {
    options.backend = [outbox = *o.outbox] { return relay::mtp::make_network_outbox_backend({outbox}); };
  } else {
    options.backend = relay::mtp::make_libmtp_backend;
  }
  return [options] { return relay::mtp::start_mtp_worker(options); };
}

// Asks on the terminal whether both screens show `code`.
bool confirmed_by_hand(const std::string& code) {
  std::fprintf(stderr, "Does the phone show %s? [y/N] ", code.c_str());
  std::string answer;
  // End of input counts as a refusal, like any answer other than the three below, so a run without
  // a terminal does not approve a pairing by accident.
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

// Waits for the loop to offer a pairing and the phone to approve it, confirms the code here and
// waits until the phone is usable; false when `bound` passes first or the code is refused.
bool wait_for_phone(relay::Relay& relay, const RelayFetch& o) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.phone_wait_secs);
  bool code_shown = false;
  bool confirmed = false;
  // A phone that is already usable returns at once without any code being shown. With a wait of 0
  // seconds the loop is not entered and the result is false.
  while (std::chrono::steady_clock::now() < deadline) {
    if (relay.usable_phone()) return true;
    std::optional<std::string> code;
    {
      // The lock is held just long enough to copy the code and set the flag. It must be released
      // before the question below, which can block for as long as the user takes, and before the
      // sleep.
      auto state = relay.lock_state();
      if (auto& pending = state->pending_pairing; pending && pending->comparison_code) {
        code = pending->comparison_code;
        // Needs both the yes given here and the phone's pairing id, which can come in either
        // order. The yes is given further down, so the earliest approval is on the next pass,
        // about 200 ms later.
        if (confirmed && pending->phone_pairing_id) pending->approved_here = true;
      }
    }
    if (code && !code_shown) {
      code_shown = true;
      std::fprintf(stderr, "pairing: code %s\n", code->c_str());
      // The code is printed in either case; `approve_pairing` only skips the question. Time spent
      // on the answer counts against the deadline.
      confirmed = o.approve_pairing || confirmed_by_hand(*code);
      if (!confirmed) return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return false;
}

// A private folder for the run's staged chunks (0700).
std::expected<std::filesystem::path, std::string> run_staging_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vandu-fetch-relay-XXXXXX").string();
  // mkdtemp replaces the X's in `pattern` itself, so the string must be writable and holds the
  // real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected("staging folder: cannot be made");
  return std::filesystem::path(pattern);
}

// The shared pointer is copied out under the lock, so the counters can be read later without it.
// Null while the relay does not list the download.
std::shared_ptr<relay::RelayCounters> counters_of(const relay::Relay& relay, const std::string& id) {
  auto state = relay.lock_state();
  auto found = state->downloads.find(id);
  return found != state->downloads.end() ? found->second.counters : nullptr;
}

// "PC 12.0 MiB, phone 16.0 MiB (1 chunk)": the written bytes by who fetched them first.
std::string share_line(std::uint64_t downloaded, const relay::RelayCounters* counters) {
  // Missing counters count as zero bytes from the phone.
  const std::uint64_t phone = counters != nullptr ? counters->phone_bytes.load() : 0;
  const std::uint64_t chunks = counters != nullptr ? counters->committed_chunks.load() : 0;
  // The two numbers are read at different moments, so the phone's can be ahead of the snapshot.
  // With 10 downloaded and 12 from the phone the PC's share is shown as 0, where the unsigned
  // subtraction would wrap to a huge number.
  return "PC " + human_bytes(double(downloaded > phone ? downloaded - phone : 0)) + ", phone " +
         human_bytes(double(phone)) + " (" + std::to_string(chunks) + (chunks == 1 ? " chunk)" : " chunks)");
}

// "time saved: 21.4 s without the phone, 12.0 s with it (estimate)", from the relay's savings
// report of the finished download; none without one.
std::optional<std::string> saved_line(const relay::Relay& relay, const std::string& id) {
  auto state = relay.lock_state();
  auto found = state->downloads.find(id);
  if (found == state->downloads.end() || !found->second.report) return std::nullopt;
  // A reference into the relay's state, valid only while `state` holds the lock; the text is
  // therefore built before returning.
  const relay::SavingsReport& report = *found->second.report;
  const std::string without = report.without_secs ? fmt::format("{:.1f} s", *report.without_secs) : "unknown";
  return fmt::format("time saved: {} without the phone, {:.1f} s with it ({})", without, report.with_secs,
                     report.confidence);
}

}  // namespace

int run_relay_fetch(const RelayFetch& o, const std::shared_ptr<engine::core::Engine>& engine,
                    engine::records::DownloadRequest request) {
  auto account = signed_in(o);
  if (!account) return failed(account.error());
  std::filesystem::path staging;
  std::optional<std::filesystem::path> made_here;
  if (o.staging) {
    staging = *o.staging;
  } else {
    auto made = run_staging_folder();
    if (!made) return failed(made.error());
    staging = *made;
    // Set only for a folder made here, so that a staging folder named by the caller is left in
    // place.
    made_here = staging;
  }
  // Removes the folder on every return below. It is declared before the relay, the loop and the
  // job and so is destroyed after them, when they no longer need the staged chunks. It refers to
  // `made_here`, which must be declared earlier still.
  struct RemoveStaging {
    const std::optional<std::filesystem::path>& folder;
    ~RemoveStaging() {
      std::error_code ignored;
      if (folder) std::filesystem::remove_all(*folder, ignored);
    }
  } remove_staging{made_here};

  relay::Relay relay{relay::RelayOptions{.start_usb = usb_starter(o)}};
  // Account and switch are set before the loop starts, so that it begins with a relay that is
  // signed in and enabled.
  relay.set_account(std::make_shared<RunOnlyValues>(app::account::relay_account(*account)));
  relay.set_enabled(true);
  relay::service::ServiceLoopOptions loop_options;
  loop_options.app_version = "vandu-fetch";
  // The same CA file as for the sign-in, so a test service with its own certificate is accepted on
  // both ways.
  loop_options.channel.ca_file = o.service_ca;
  auto loop = relay::service::start_relay_service(relay, std::move(loop_options));
  if (!loop) return failed("relay service: " + loop.error());

  std::fprintf(stderr, "relay: signed in, waiting for a paired phone\n");
  if (!wait_for_phone(relay, o)) return failed("no paired phone became usable");
  std::fprintf(stderr, "relay: phone ready\n");

  // The seat carries a pointer to the local `relay`, which must therefore outlive the job; no path
  // below returns before `wait`.
  auto job = engine::core::start_download(engine, engine::transfer::http_source_kinds(engine::transfer::RelaySeat{&relay, staging}),
                                          std::move(request), std::nullopt, {});
  // The relay's list of downloads is keyed by this hex text.
  const std::string id = job->id().hex();
  std::shared_ptr<relay::RelayCounters> counters;
  auto last_print = std::chrono::steady_clock::now();
  while (!job->has_ended()) {
    std::this_thread::sleep_for(kPoll);
    // The relay may list the download only some time after the start, so the lookup is repeated
    // until it succeeds. It stands before the quiet test because the closing line needs the
    // counters in quiet runs too.
    if (!counters) counters = counters_of(relay, id);
    const auto now = std::chrono::steady_clock::now();
    if (o.quiet || now - last_print < 1s) continue;
    last_print = now;
    if (auto snap = job->snapshot()) {
      std::fprintf(stderr, "%s; %s\n", progress_line(*snap).c_str(), share_line(snap->downloaded, counters.get()).c_str());
    }
  }
  // The job has ended by now, so this fetches its outcome; an error there becomes exit code 1.
  auto outcome = job->wait();
  if (!outcome) return failed(engine::records::short_text(outcome.error()));
  auto snap = job->snapshot();
  if (snap) std::fprintf(stderr, "done: %s\n", share_line(snap->downloaded, counters.get()).c_str());
  if (auto saved = saved_line(relay, id)) std::fprintf(stderr, "%s\n", saved->c_str());
  // Prints an empty line when the snapshot or its path is missing, so stdout gets one line on
  // every success.
  std::printf("%s\n", snap && snap->final_path ? snap->final_path->c_str() : "");
  return 0;
}

}  // namespace nuvex::tools::fetch
