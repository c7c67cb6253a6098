// Times the relay's work under the "relay state lock" with a relay of many downloads and chunks
// and a phone that reports them all: one liveness pass, `chunk_size_for`, and the reports of
// every download written as text, and the whole status snapshot as `relay_snapshot` answers it
// (text included). Each download is twice as large as its chunks, so the chunk
// size is worked out in full. No real phone takes part, so the figures stand alone.
//   bench-relay-state [downloads] [chunks per download] [rounds]   (defaults 20, 100 and 200)
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-engine/relay/download_report.hpp"
#include "nuvex-engine/relay/phone_liveness.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/relay/status_snapshot.hpp"

namespace relay = nuvex::engine::relay;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kMiB = 1048576;

void time_rounds(const char* name, std::size_t rounds, const std::function<std::size_t()>& body) {
  std::vector<double> us;
  std::size_t size = 0;
  for (std::size_t r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    size = body();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  fmt::print("{}: median {:.1f} us, p99 {:.1f} us, slowest {:.1f} us ({})\n", name, us[us.size() / 2],
             us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back(), size);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t downloads = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20;
  const std::size_t chunks = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100;
  const std::size_t rounds = std::max<std::size_t>(1, argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200);

  relay::Relay r;
  std::vector<std::shared_ptr<relay::AtomicProgress>> progress;
  std::vector<nuvex::concurrency::Receiver<relay::RelayChunkMessage>> receivers;
  std::string listing;
  for (std::size_t d = 0; d < downloads; ++d) {
    const std::string id = fmt::format("download-{:02}", d);
    progress.push_back(std::make_shared<relay::AtomicProgress>());
    r.begin_download(id, relay::DownloadStart{std::nullopt, id + ".bin", chunks * 32 * kMiB, progress.back(),
                                              std::make_shared<relay::RelayCounters>()});
    for (std::size_t c = 0; c < chunks; ++c) {
      auto assigned = r.assign_range(id, nuvex::json::Object{}, c * 16 * kMiB, (c + 1) * 16 * kMiB);
      listing += fmt::format(R"({}{{"dl":"{}","id":{},"state":"downloading","downloaded":{}}})", listing.empty() ? "" : ",",
                             id, assigned.assignment_id, c);
      receivers.push_back(std::move(assigned.messages));
    }
  }
  {
    auto state = r.lock_state();
    relay::ActivePhone phone;
    phone.device_id = "phone";
    state->active_phone = std::move(phone);
    state->presence["phone"] = nuvex::json::Object{};
    state->usb["phone"] = "phone";
  }
  const auto report = *nuvex::json::parse(fmt::format(R"({{"ready":true,"mobileAvgBps":1048576,"chunks":[{}]}})", listing));
  const auto refresh = [&] { r.lock_state()->active_phone->status = relay::PhoneStatus{report, r.clock().now()}; };

  refresh();
  time_rounds("liveness pass", rounds, [&] {
    relay::check_phone_liveness(r);
    return r.lock_state()->leases.size();
  });
  time_rounds("chunk_size_for", rounds, [&] { return static_cast<std::size_t>(r.chunk_size_for("download-00")); });
  time_rounds("reports under the lock", rounds, [&] {
    auto state = r.lock_state();
    const relay::ReportContext context{*state, r.clock().now(), r.fresh_status_in(*state), 1048576.0, true};
    std::size_t bytes = 0;
    for (const auto& [id, record] : state->downloads) bytes += nuvex::json::write_text(relay::relay_download_report(id, record, context))->size();
    return bytes;
  });
  time_rounds("status snapshot as text", rounds,
              [&] { return nuvex::json::write_text(relay::relay_status_snapshot(r))->size(); });
  return 0;
}
