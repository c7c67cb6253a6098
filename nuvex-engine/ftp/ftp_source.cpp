#include "nuvex-engine/ftp/ftp_source.hpp"

#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/ftp/classify_ftp_error.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::engine::ftp {
namespace {

// How long a range that reached the end of the file waits for the server's confirmation when the
// worker drops it.
constexpr auto kConfirmWait = std::chrono::seconds(2);

// `FtpRangeBody`: the data of one range as blocks, one read each.
class FtpRangeBody final : public segmented::RangeStream {
 public:
  FtpRangeBody(std::shared_ptr<std::optional<FtpSession>> connection, std::shared_ptr<std::atomic<bool>> reusable,
               std::uint64_t position, std::optional<std::uint64_t> file_size, const concurrency::Clock& clock)
      : connection_(std::move(connection)),
        reusable_(std::move(reusable)),
        position_(position),
        file_size_(file_size),
        clock_(clock) {}

  ~FtpRangeBody() override {
    if (finished_ || !*connection_) return;
    if (file_size_ && position_ >= *file_size_) {
      // The data reached the end of the file: the server's confirmation lets the connection serve
      // the next range.
      const auto deadline = std::chrono::steady_clock::now() + kConfirmWait;
      while (!finished_) {
        auto next = (*connection_)->next_data(deadline, std::stop_token{});
        if (std::holds_alternative<DataEnd>(next)) {
          reusable_->store(true);
          return;
        }
        if (!std::holds_alternative<segmented::Block>(next)) break;
        if (!std::get<segmented::Block>(next).empty()) break;  // more than the file held
      }
    }
    (*connection_)->abandon_retrieve();
  }

  segmented::NextBlock next_block(std::chrono::steady_clock::time_point deadline, std::stop_token stop) override {
    if (finished_) return segmented::RangeEnd{};
    if (stop.stop_requested()) return segmented::Stopped{};
    // The deadline is on the transfer's clock; the wait for data is in real time.
    const auto left = deadline - clock_.now();
    auto next = (*connection_)->next_data(std::chrono::steady_clock::now() + left, stop);
    if (auto* block = std::get_if<segmented::Block>(&next)) {
      position_ += block->size();
      return std::move(*block);
    }
    if (std::holds_alternative<DataEnd>(next)) {
      finished_ = true;
      reusable_->store(true);
      return segmented::RangeEnd{};
    }
    if (auto* failure = std::get_if<DataFailure>(&next)) {
      finished_ = true;  // the session is closed already
      return segmented::FetchFailure{records::EngineError::network("FTP data: " + failure->text), std::nullopt,
                                     records::RetryClass::MayMend, false};
    }
    if (std::holds_alternative<DataTimeout>(next)) return segmented::StallTimeout{};
    return segmented::Stopped{};
  }

 private:
  std::shared_ptr<std::optional<FtpSession>> connection_;
  std::shared_ptr<std::atomic<bool>> reusable_;
  std::uint64_t position_;
  std::optional<std::uint64_t> file_size_;
  const concurrency::Clock& clock_;
  bool finished_ = false;
};

}  // namespace

FtpSource::FtpSource(std::shared_ptr<const FtpTarget> target, std::optional<FtpSession> first,
                     std::shared_ptr<segmented::SlabPool> slabs, std::optional<std::uint64_t> file_size,
                     FtpNetwork network)
    : target_(std::move(target)),
      connection_(std::make_shared<std::optional<FtpSession>>(std::move(first))),
      reusable_(std::make_shared<std::atomic<bool>>(true)),
      slabs_(std::move(slabs)),
      file_size_(file_size),
      network_(std::move(network)) {}

FtpSource::~FtpSource() {
  if (fetched_ || !first_slot_ || !*connection_) return;
  auto returned = first_slot_->with([&](std::optional<FtpSession>& slot) {
    if (slot) return;
    slot = std::move(**connection_);
    connection_->reset();
  });
  if (!returned) {
    log::warn("nuvex_engine::ftp", "the probe's session was not put back", {{"error", records::debug_text(returned.error())}});
  }
}

segmented::OpenResult FtpSource::open_range(std::uint64_t start, std::optional<std::uint64_t>, std::stop_token stop) {
  return fetch_range(start, std::move(stop));
}

segmented::OpenResult FtpSource::fetch_range(std::uint64_t start, std::stop_token stop) {
  fetched_ = true;
  // The body of the previous range is gone; its connection serves on only after a confirmed end.
  if (!reusable_->load()) connection_ = std::make_shared<std::optional<FtpSession>>();
  if (!*connection_) {
    auto opened = ftp_open(target_, stop, network_);
    if (auto* failure = std::get_if<segmented::FetchFailure>(&opened)) return std::move(*failure);
    if (std::holds_alternative<segmented::Stopped>(opened)) return segmented::Stopped{};
    connection_ = std::make_shared<std::optional<FtpSession>>(std::move(std::get<FtpSession>(opened)));
  }
  reusable_ = std::make_shared<std::atomic<bool>>(false);
  auto started = (**connection_).retrieve(start, slabs_, stop);
  if (std::holds_alternative<segmented::Stopped>(started)) {
    *connection_ = std::nullopt;
    return segmented::Stopped{};
  }
  if (auto* failure = std::get_if<FtpClientFailure>(&started)) {
    *connection_ = std::nullopt;
    return classify_ftp_error(*failure);
  }
  return segmented::OpenedRange{std::make_unique<FtpRangeBody>(connection_, reusable_, start, file_size_, *network_.clock),
                                std::nullopt};
}

}  // namespace nuvex::engine::ftp
