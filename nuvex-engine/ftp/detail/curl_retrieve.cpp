// The retrieval of one range over a session's connection: REST and RETR as libcurl sends them,
// the data copied once by libcurl's write callback into fresh slabs and handed out as blocks of
// them (a full slab, or what came since the last block), libcurl paused while two full slabs wait.
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-engine/ftp/detail/curl_ftp.hpp"

namespace nuvex::engine::ftp::detail {
namespace {

// The longest wait inside one round of the loop; bounds how late a stop is noticed if a wake-up
// is lost.
constexpr int kRetrievePollMillis = 50;
// libcurl's receive buffer: one read is at most one slab.
constexpr long kReadSize = 65'536;
// Full slabs the write callback may fill ahead of the reader before libcurl is paused.
constexpr std::size_t kReadyLimit = 2;
// Fewer new bytes than this are handed out only once a round of the loop brought nothing more:
// a slow server's small reads go to the writer in fewer, larger blocks.
constexpr std::size_t kSmallBlock = 16'384;

// The reply as received (its code leads its text), without the line end.
std::string reply_text(const FtpReply& reply) { return std::string(text::trim(reply.text)); }

std::string describe(const FtpClientFailure& failure) {
  struct Text {
    std::string operator()(const client_failure::Connection& f) const { return f.text; }
    std::string operator()(const client_failure::Tls& f) const { return "TLS: " + f.text; }
    std::string operator()(const client_failure::UnexpectedReply& f) const { return reply_text(f.reply); }
    std::string operator()(const client_failure::UnreadableReply& f) const { return f.text; }
    std::string operator()(const client_failure::InvalidAddress& f) const { return f.text; }
  };
  return std::visit(Text{}, failure);
}

}  // namespace

std::optional<FtpClientFailure> CurlFtp::drive_once(int wait_ms) {
  int running = 0;
  const CURLMcode mc = curl_multi_perform(multi_, &running);
  if (mc != CURLM_OK) {
    return client_failure::UnreadableReply{std::string("error driving the transfer: ") + curl_multi_strerror(mc)};
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
    if (msg->msg == CURLMSG_DONE) retrieval_->done = msg->data.result;
  }
  // Waits only while nothing the caller looks for has come.
  const auto& r = *retrieval_;
  if (r.done || !r.ready.empty() || r.used - r.handed >= kSmallBlock) return std::nullopt;
  if (wait_ms > 0) curl_multi_poll(multi_, nullptr, 0, wait_ms, nullptr);
  return std::nullopt;
}

CommandsOutcome CurlFtp::start_retrieve(std::uint64_t start, std::shared_ptr<segmented::SlabPool> slabs,
                                        std::stop_token stop) {
  if (control_closed_) return client_failure::Connection{"the control connection is closed"};
  if (retrieval_) return client_failure::UnreadableReply{"a retrieval is under way on this connection"};
  retrieval_.emplace();
  retrieval_->slabs = std::move(slabs);
  // libcurl's own resume would send SIZE first (and give up on a refused SIZE); REST as a command
  // before RETR keeps the exchange to REST and RETR. Without the length libcurl sends no SIZE and
  // judges the end by the server's final reply alone.
  if (start > 0) retrieval_->prequote = curl_slist_append(nullptr, fmt::format("REST {}", start).c_str());
  curl_easy_setopt(easy_, CURLOPT_URL, file_url_.c_str());
  curl_easy_setopt(easy_, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(easy_, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  curl_easy_setopt(easy_, CURLOPT_PREQUOTE, retrieval_->prequote);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReadSize);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlFtp::write_callback);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  errbuf_[0] = '\0';
  last_reply_.reset();
  reader_ = FtpReplyReader{};
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    retrieval_.reset();
    return client_failure::InvalidAddress{"cannot start an FTP transfer"};
  }
  std::stop_callback wake(stop, [multi = multi_] { curl_multi_wakeup(multi); });
  while (true) {
    if (stop.stop_requested()) {
      abandon_retrieve();
      return segmented::Stopped{};
    }
    if (auto failure = drive_once(0)) {
      abandon_retrieve();
      return *failure;
    }
    if (retrieval_->done) {
      // An empty file already confirmed, or data that already ended: the first read tells.
      if (*retrieval_->done == CURLE_OK || retrieval_->started) return CommandsDone{last_reply_};
      FtpClientFailure failure = failure_of(*retrieval_->done);
      abandon_retrieve();
      return failure;
    }
    if (retrieval_->started || retrieval_->has_data()) return CommandsDone{last_reply_};
    curl_multi_poll(multi_, nullptr, 0, kRetrievePollMillis, nullptr);
  }
}

DataOutcome CurlFtp::retrieval_end() {
  const CURLcode rc = *retrieval_->done;
  const auto final_reply = retrieval_->final_reply;
  if (rc == CURLE_OK) {
    finish_retrieve();
    return DataEnd{};
  }
  DataFailure failure;
  if (rc == CURLE_PARTIAL_FILE) {
    // The data connection reached its end but the server did not confirm it (426, 451, nothing).
    failure.text = "transfer not confirmed: " + (final_reply ? reply_text(*final_reply) : std::string("no reply"));
  } else {
    // The data connection's own error; libcurl has closed the control connection with it by now.
    long os_error = 0;
    curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os_error);
    const std::string detail(errbuf_.data());
    if (os_error != 0) {
      failure.text = std::strerror(static_cast<int>(os_error));
    } else if (!detail.empty()) {
      failure.text = detail;
    } else {
      failure.text = curl_easy_strerror(rc);
    }
  }
  abandon_retrieve();
  return failure;
}

DataOutcome CurlFtp::next_data(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  if (!retrieval_) return DataEnd{};
  if (stop.stop_requested()) return segmented::Stopped{};
  std::stop_callback wake(stop, [multi = multi_] { curl_multi_wakeup(multi); });
  bool idle_round = false;  // the last round of the loop brought no bytes
  while (true) {
    const auto& r = *retrieval_;
    const std::size_t fresh = r.used - r.handed;
    if (!r.ready.empty() || fresh >= kSmallBlock || (fresh > 0 && (idle_round || r.done || r.paused))) {
      return take_block();
    }
    if (retrieval_->paused) {
      retrieval_->paused = false;
      // Hands the held piece to the write callback at once.
      curl_easy_pause(easy_, CURLPAUSE_CONT);
      continue;
    }
    if (retrieval_->done) return retrieval_end();
    if (stop.stop_requested()) return segmented::Stopped{};
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return DataTimeout{};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    const std::size_t before = r.used;
    const std::shared_ptr<segmented::Slab> slab_before = r.slab;
    if (auto failure = drive_once(static_cast<int>(std::min<long long>(left, kRetrievePollMillis)))) {
      abandon_retrieve();
      return DataFailure{describe(*failure)};
    }
    idle_round = retrieval_->ready.empty() && retrieval_->slab == slab_before && retrieval_->used == before;
  }
}

segmented::Block CurlFtp::take_block() {
  auto& r = *retrieval_;
  if (!r.ready.empty()) {
    segmented::Block block = std::move(r.ready.front());
    r.ready.pop_front();
    return block;
  }
  // The new bytes of the slab being filled; the next ones go on beside them in the same slab, so
  // the writer joins the blocks again.
  segmented::Block block(r.slab, r.handed, r.used - r.handed);
  r.handed = r.used;
  return block;
}

void CurlFtp::finish_retrieve() {
  curl_multi_remove_handle(multi_, easy_);
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(easy_, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
  curl_easy_setopt(easy_, CURLOPT_PREQUOTE, nullptr);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, nullptr);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, nullptr);
  if (retrieval_->prequote != nullptr) curl_slist_free_all(retrieval_->prequote);
  retrieval_.reset();
}

void CurlFtp::abandon_retrieve() {
  if (!retrieval_) return;
  // Nothing more goes out: no ABOR, no QUIT, no TLS close notification; the connection is done.
  shut_down_sockets();
  control_closed_ = true;
  finish_retrieve();
}

std::size_t CurlFtp::on_data(const char* data, std::size_t size) {
  if (!retrieval_) return 0;  // nobody reads: ends the transfer
  auto& r = *retrieval_;
  if (size == 0) return 0;
  if (r.ready.size() >= kReadyLimit) {
    // libcurl keeps the piece and hands it over again once unpaused.
    r.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // One copy, out of libcurl's buffer into the slabs; a piece that crosses a slab's end goes on
  // in the next one.
  std::size_t at = 0;
  while (at < size) {
    if (!r.slab) {
      r.slab = r.slabs->take();
      r.handed = 0;
      r.used = 0;
    }
    const std::size_t n = std::min(size - at, r.slab->capacity() - r.used);
    std::memcpy(r.slab->data() + r.used, data + at, n);
    r.used += n;
    at += n;
    if (r.used == r.slab->capacity()) {
      if (r.used > r.handed) r.ready.emplace_back(r.slab, r.handed, r.used - r.handed);
      r.slab.reset();
      r.handed = 0;
      r.used = 0;
    }
  }
  return size;
}

std::size_t CurlFtp::write_callback(char* data, std::size_t size, std::size_t count, void* self) {
  return static_cast<CurlFtp*>(self)->on_data(data, size * count);
}

}  // namespace nuvex::engine::ftp::detail
