#include "support/fetcher_rig.hpp"

#include "nuvex-base/json/parse.hpp"
#include "nuvex-engine/relay/fetcher/chunk_digest.hpp"

namespace nuvex::engine::relay::test {

namespace fs = std::filesystem;

namespace {

RelayOptions options_on(const concurrency::Clock* clock, const concurrency::ManualClock& manual) {
  RelayOptions options;
  options.clock = clock != nullptr ? clock : &manual;
  return options;
}

mtp::MtpWorker folder_worker(const fs::path& root, std::shared_ptr<mtp::FolderFaults> faults) {
  return mtp::start_mtp_worker(mtp::MtpWorkerOptions{
      .backend = [root, faults]() -> std::expected<std::unique_ptr<mtp::MtpBackend>, std::string> {
        return mtp::make_folder_backend(root, faults);
      },
      .clock = nullptr,
      .package_id = std::string(kTestPackage)});
}

}  // namespace

FetcherRig::FetcherRig(const concurrency::Clock* clock)
    : relay(options_on(clock, manual)),
      outbox(phones.phone("usb-1", "phone-a")),
      usb(folder_worker(phones.root(), faults)),
      staging_parent(testing::fixtures::TempDir::create("relay-staging").value()),
      staging(staging_parent.path() / "vandu-relay") {
  usb.scan();
  context->download_id = "dl";
  relay.begin_download("dl", DownloadStart{std::nullopt, "file.bin", 1 << 30, std::make_shared<AtomicProgress>(),
                                           context->counters});
  relay.set_enabled(true);
  auto state = relay.lock_state();
  ActivePhone phone;
  phone.device_id = "phone-a";
  phone.status = PhoneStatus{*json::parse(R"({"ready":true})"), relay.clock().now()};
  state->active_phone = std::move(phone);
  state->presence["phone-a"] = json::Object{};
  state->usb["phone-a"] = "Pixel 8";
}

std::string FetcherRig::put_chunk(const std::string& name, std::string_view bytes) {
  write_file(outbox / name, bytes);
  return outbox_object(name);
}

Staged FetcherRig::staged(const std::string& object, std::string_view bytes, std::optional<std::uint64_t> block_size) {
  Staged out{object, fetcher::sha256_hex(bytes), block_size.value_or(4194304), std::nullopt, bytes.size()};
  if (block_size) {
    out.blocks.emplace();
    for (std::size_t at = 0; at < bytes.size(); at += *block_size) out.blocks->push_back(fetcher::sha256_hex(bytes.substr(at, *block_size)));
  }
  return out;
}

std::expected<fetcher::RelayFetcher, records::EngineError> FetcherRig::open(std::uint64_t start, std::uint64_t end) {
  return fetcher::RelayFetcher::open(fetcher::FetcherPlace{relay, usb, staging}, fetcher::RelayRange{true, start, end},
                                     context, end - start);
}

void FetcherRig::send(std::uint64_t assignment, RelayChunkMessage message) {
  auto state = relay.lock_state();
  (void)state->leases.at({"dl", assignment}).queue.try_send(std::move(message));
}

void FetcherRig::close_queue(std::uint64_t assignment) { relay.lock_state()->leases.erase({"dl", assignment}); }

RelayChunk FetcherRig::chunk(std::uint64_t assignment) { return relay.lock_state()->downloads.at("dl").chunks.at(assignment); }

std::vector<std::string> FetcherRig::reasons() {
  const auto& errors = relay.lock_state()->downloads.at("dl").errors;
  return {errors.begin(), errors.end()};
}

std::vector<std::string> FetcherRig::staged_files() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename());
  return names;
}

std::string Pulled::failure_text() const {
  if (!failure) return "";
  if (const auto* internal = failure->get<records::engine_error::Internal>()) return internal->message;
  return "another kind of failure";
}

Pulled pull_all(fetcher::RelayFetcher& fetcher) {
  Pulled out;
  for (;;) {
    auto block = fetcher.next_block();
    if (!block) {
      out.failure = block.error();
      return out;
    }
    if (!*block) return out;
    out.blocks.push_back((*block)->size());
    out.bytes += **block;
  }
}

}  // namespace nuvex::engine::relay::test
