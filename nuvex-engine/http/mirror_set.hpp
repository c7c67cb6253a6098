#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nuvex::engine::http {

// One mirror of a download.
struct MirrorSource {
  std::string url;
  std::optional<std::string> final_url;  // remembered address after redirects, when it differs
  std::optional<std::chrono::steady_clock::time_point> rejected_until;
  bool verified = false;  // the mirror probe found the same file there; only verified mirrors are used
};

// Names a source: the download's own address, or a mirror by index.
struct SourceId {
  static SourceId primary() { return SourceId{}; }
  static SourceId mirror(std::size_t index) { return SourceId{index}; }
  bool is_primary() const { return !mirror_index.has_value(); }
  std::optional<std::size_t> mirror_index;
  bool operator==(const SourceId&) const = default;
};

struct SourcePick {
  SourceId source;
  std::string url;        // the remembered final address when there is one, else the source's own
  bool is_final = false;  // whether `url` is a remembered final address
  bool operator==(const SourcePick&) const = default;
};

// The download's address, its remembered final address and its mirrors. Every operation takes
// the "sources lock" for its whole duration and nothing else.
class MirrorSet {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::seconds kRejectFor{60};

  MirrorSet(std::string primary, std::optional<std::string> primary_final, const std::vector<std::string>& mirrors,
                 Clock clock = &std::chrono::steady_clock::now);

  // Worker 0 always takes the primary; workers spread over the primary and the verified mirrors
  // not set aside.
  SourcePick pick(std::uint32_t worker) const;

  // The URL's origin is the primary's or a mirror's (verified or not, rejected or not).
  bool is_own_source(const std::string& url) const;
  // The URL's origin is the primary's: the only origin that receives the download's cookies.
  bool is_primary_origin(const std::string& url) const;

  std::vector<std::string> mirror_urls() const;
  std::string primary_url() const;
  std::optional<std::string> primary_final_url() const;
  std::size_t mirror_count() const;
  std::vector<MirrorSource> mirrors() const;

  void remember_final_url(SourceId source, const std::string& url);
  void forget_final_url(SourceId source);
  void reject_mirror(SourceId source);
  void mark_verified(std::size_t mirror, const std::optional<std::string>& final_url);
  void replace_primary(std::string url, const std::optional<std::string>& final_url);

 private:
  mutable std::mutex mutex_;  // "sources lock"
  Clock clock_;
  std::string primary_;
  std::optional<std::string> primary_final_;
  std::vector<MirrorSource> mirrors_;
};

}  // namespace nuvex::engine::http
