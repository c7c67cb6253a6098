/*
 * Downloads one address over HTTPS into memory and follows redirects itself, so that the https
 * rule is applied to each new address before it is requested. Each hop gets a fresh curl handle
 * and a fresh Body; curl passes received pieces to write_body, which enforces the size limit,
 * collects the bytes and reports progress through Body::tell. Only an answer with a 2xx status
 * returns its bytes, and other outcomes become an error text. The Body and the options are held by
 * pointer during the transfer and must outlive it.
 */
#include "app/update/detail/feed_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <optional>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"

namespace nuvex::app::update::detail {

namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedBytes = 1024;  // a second, for
constexpr long kLowSpeedSeconds = 60;
constexpr int kMaxRedirects = 10;

// The state of one hop, which write_body reaches through curl's user pointer. As each hop has its
// own, the page sent along with a redirect never mixes into the final bytes.
struct Body {
  std::string bytes;
  std::size_t limit = 0;
  CURL* handle = nullptr;
  bool too_large = false;
  bool reserved = false;
  std::optional<std::uint64_t> declared;
  const FeedReadOptions* options = nullptr;
  std::uint64_t told = 0;  // the bytes the last progress report gave

  // Tells the progress once a receive buffer's worth came since the last report (TLS hands the
  // body over in records of 16 KiB whatever the buffer), and at the announced end.
  void tell(bool end) {
    if (!options->progress) return;
    const std::uint64_t done = bytes.size();
    // With a step of 64 KiB and pieces of 16 KiB, three pieces (48 KiB) stay silent and the fourth
    // reports 65536. A size of zero or less makes the step 0, so each piece is reported.
    const auto step = static_cast<std::uint64_t>(std::max(options->buffer_size, 0L));
    // The last piece may have reported this count already, so the closing call does not repeat it;
    // an empty body reports nothing.
    if (done == told && end) return;
    if (end || done - told >= step || (declared && done == *declared)) {
      told = done;
      options->progress(done, declared);
    }
  }
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // The announced length is known once the headers are in, so it is asked for at the first piece.
  // curl gives -1 when the server announced none, and declared then stays empty.
  if (!body->reserved) {
    body->reserved = true;
    curl_off_t declared = -1;
    if (curl_easy_getinfo(body->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared >= 0) {
      body->declared = static_cast<std::uint64_t>(declared);
      // Capped by the limit, so a huge announced length cannot reserve more memory than the body
      // may use.
      body->bytes.reserve(std::min(static_cast<std::size_t>(declared), body->limit));
    }
  }
  // Tested before appending, so bytes never grows past the limit; a body of exactly the limit
  // passes. This also covers answers that announce no length.
  if (body->bytes.size() + n > body->limit) {
    body->too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  body->bytes.append(data, n);
  body->tell(false);
  return n;
}

// Frees the handle on each way out of a hop, the early error returns and the continue included.
struct EasyHandle {
  CURL* handle = curl_easy_init();
  ~EasyHandle() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

const std::string& user_agent() {
  static const std::string agent = "VANDU/" + std::string(core::manager::core::kAppVersion);
  return agent;
}

}  // namespace

std::expected<std::string, std::string> fetch_https(const url::Url& start, const FeedReadOptions& options) {
  nuvex::curl::initialise_global();
  url::Url address = start;
  for (int hop = 0;; ++hop) {
    const std::string href = address.href();
    EasyHandle easy;
    if (easy.handle == nullptr) return std::unexpected(std::string("curl_easy_init failed"));
    CURL* h = easy.handle;
    Body body{.bytes = {}, .limit = options.limit, .handle = h, .too_large = false, .reserved = false,
              .declared = std::nullopt, .options = &options};
    std::array<char, CURL_ERROR_SIZE> error{};
    curl_easy_setopt(h, CURLOPT_URL, href.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked here
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent().c_str());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.limit));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    if (options.buffer_size > 0) curl_easy_setopt(h, CURLOPT_BUFFERSIZE, options.buffer_size);
    if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());

    const CURLcode done = curl_easy_perform(h);
    // Comes before the general error branch: a stop by write_body shows up as CURLE_WRITE_ERROR,
    // whose own text would hide the real reason.
    if (body.too_large || done == CURLE_FILESIZE_EXCEEDED) return std::unexpected(href + ": too large");
    if (done != CURLE_OK) {
      const std::string reason = error[0] != '\0' ? std::string(error.data()) : std::string(curl_easy_strerror(done));
      return std::unexpected(href + ": " + reason);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
      // A 3xx answer that names no target, such as 304, falls through to the status test and is
      // reported as an HTTP error.
      if (location != nullptr) {
        // hop counts from 0, so hops 0 to 9 may each redirect, and the answer at hop 10 must be
        // the final one.
        if (hop >= kMaxRedirects) return std::unexpected(href + ": too many redirects");
        // location points into the curl handle's memory, so it is parsed before this pass ends and
        // frees the handle.
        auto next = url::Url::parse(location, address);
        if (!next) return std::unexpected(std::string(url::reason(next.error())));
        if (next->scheme() != "https") return std::unexpected(std::string(kDownloadNeedsHttpsText));
        address = std::move(*next);
        continue;
      }
    }
    if (status < 200 || status > 299) return std::unexpected(href + ": HTTP " + std::to_string(status));
    body.tell(true);
    return std::move(body.bytes);
  }
}

}  // namespace nuvex::app::update::detail
