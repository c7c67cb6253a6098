// The stream job's segment path, measured alone:
//   bench-stream-segments views [segments] [rounds]   segment_views of a plan (default 200000)
//   bench-stream-segments decrypt [MiB] [rounds]        AES-128-CBC decryption of one segment
//   bench-stream-segments fetch <url> [workers] [count] fetches <url>/seg<i>.ts for i < count with
//                                                       that many segment workers into a work folder
//   bench-stream-segments single <url> [length]         one unencrypted segment of `length` bytes
//                                                       (a single-file representation); peak memory
// Run the last two under `/usr/bin/time -f '%e %U %S %M'`; bench/stream_segments/run.sh serves
// the files from nginx.
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nuvex-engine/media/hls/decrypt.hpp"
#include "nuvex-engine/media/job/media_progress.hpp"
#include "nuvex-engine/media/job/media_queue.hpp"

namespace media = nuvex::engine::media;
namespace http = nuvex::engine::http;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Gives the fallback only when the argument is absent; a word that is not a number is read by
// strtoull as 0.
std::size_t arg(int argc, char** argv, int i, std::size_t fallback) {
  return argc > i ? std::strtoull(argv[i], nullptr, 10) : fallback;
}

media::StreamPlan plan_of(std::size_t segments, const std::string& base) {
  media::StreamPlan plan;
  media::TrackPlan track;
  track.label = base;
  track.extension = "ts";
  track.segments.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) track.segments.push_back({std::nullopt, base + "/seg" + std::to_string(i) + ".ts", std::nullopt});
  plan.tracks.push_back(std::move(track));
  return plan;
}

int views(std::size_t segments, std::size_t rounds) {
  media::MediaProgress progress(plan_of(segments, "https://cdn.example.net/v"), "/tmp/w", std::vector<bool>(segments, false), 0);
  // Sets up a mix of states: the even segments are finished with 1000 bytes each, then every
  // sixteenth from 1 (1, 17, 33...) is begun. Those are odd, so the two loops never touch the same
  // segment. Of 200000 segments, 100000 are finished, 12500 begun and 87500 left untouched.
  for (std::size_t i = 0; i < segments; i += 2) (void)progress.finish_segment(i, true, 1000);
  for (std::size_t i = 1; i < segments; i += 16) (void)progress.begin_segment(i);
  std::vector<double> times;
  for (std::size_t r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    auto v = progress.segment_views();
    // The time is taken while the result is still alive, so neither its destruction nor the size
    // check below counts in the round.
    times.push_back(seconds_since(start) * 1000);
    if (!v || v->size() != segments) return 1;
  }
  std::sort(times.begin(), times.end());
  fmt::print("segment_views of {} segments: median {:.2f} ms, best {:.2f} ms, worst {:.2f} ms ({} rounds)\n", segments,
             times[times.size() / 2], times.front(), times.back(), rounds);
  return 0;
}

int decrypt(std::size_t mib, std::size_t rounds) {
  const media::AesKey key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const media::Iv iv{};
  std::string plain(mib << 20, 'v');
  // PKCS#7: a whole block of padding.
  std::string cipher(plain.size() + 16, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0, m = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  // The plain text is a multiple of 16 bytes, so the update writes all of it and the final call
  // adds only the padding block, at offset n. For 64 MiB, n is 67108864 and m is 16, and the
  // cipher is cut to their sum.
  EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  cipher.resize(static_cast<std::size_t>(n + m));
  double best = 1e9;
  for (std::size_t r = 0; r < rounds; ++r) {
    // The copy is made before the clock starts, because the decryption is handed its input by
    // move. The cipher itself stays whole for the next round.
    std::string copy = cipher;
    const auto start = Clock::now();
    auto out = media::decrypt_hls_segment(key, iv, std::move(copy));
    best = std::min(best, seconds_since(start));
    // A good result is shorter than the cipher by exactly the 16 bytes of padding; an error or
    // another length ends the run with 1.
    if (!out || out->size() != plain.size()) return 1;
  }
  // The rate is in units of 10^6 bytes of cipher text, while the size argument counts MiB, so 64
  // MiB decrypted in 0.1 s prints about 671 MB/s.
  fmt::print("decrypt {} MiB: best {:.1f} MB/s ({} rounds)\n", mib, static_cast<double>(cipher.size()) / best / 1e6, rounds);
  return 0;
}

// Prepares what the segment workers share, and returns null when the client cannot be built or the
// queue cannot be filled.
std::unique_ptr<media::MediaJobShared> shared_for(media::StreamPlan plan, const std::filesystem::path& work) {
  http::ClientSettings settings;
  settings.proxy.value = nuvex::engine::records::ProxyConfig::None{};
  settings.user_agent = "bench-stream-segments";
  settings.max_idle_per_host = 16;
  auto client = http::build_http_client(settings);
  if (!client) return nullptr;
  auto shared = std::make_unique<media::MediaJobShared>(std::move(*client), nuvex::concurrency::steady_clock());
  std::filesystem::create_directories(work);
  shared->work_dir = work;
  // The count and the progress are taken from the plan before its tracks are moved out below;
  // after that move the plan no longer holds the segments.
  std::uint64_t count = plan.tracks[0].segments.size();
  shared->progress = std::make_shared<media::MediaProgress>(plan, work, std::vector<bool>(count, false), 0);
  shared->tracks = std::move(plan.tracks);
  shared->retry_limit = 3;
  if (!media::fill_media_queue(*shared)) return nullptr;
  return shared;
}

int fetch(const std::string& base, std::size_t workers, std::size_t count, bool single, std::size_t length) {
  // The process id in the folder name keeps two runs at the same time from writing into, or
  // removing, each other's files.
  const auto work = std::filesystem::temp_directory_path() / fmt::format("bench-stream-segments-{}", ::getpid());
  media::StreamPlan plan;
  if (single) {
    // Here the URL is used as given, with no segment name added, and the one segment covers
    // `length` bytes from offset 0.
    media::TrackPlan track{base, {{media::ByteRange{0, length}, base, std::nullopt}}, "mp4"};
    plan.tracks.push_back(std::move(track));
  } else {
    plan = plan_of(count, base);
  }
  auto shared = shared_for(std::move(plan), work);
  if (!shared) return fmt::print(stderr, "cannot build the client\n"), 1;
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (std::size_t i = 0; i < workers; ++i) {
    // Every worker runs the same queue task on one shared state. The lambda captures by reference,
    // so the threads must be joined before `shared` and `failures` go out of scope. The counter is
    // atomic because workers may fail together; it counts workers that ended with an error, not
    // segments.
    threads.emplace_back([&] {
      if (auto r = media::media_queue_task(*shared, {}); !r) {
        fmt::print(stderr, "{}\n", nuvex::engine::records::debug_text(r.error()));
        ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  const double wall = seconds_since(start);
  // Read after the joins, when no worker can still add bytes. The folder is removed after the
  // clock has stopped, and with an error code, so a failed removal neither throws nor changes the
  // result.
  const std::uint64_t bytes = shared->progress->downloaded_now();
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  fmt::print("{} segment(s), {} worker(s): {:.3f} s, {:.1f} MiB, {:.1f} MiB/s, peak {:.1f} MiB, {} failed\n",
             single ? 1 : count, workers, wall, static_cast<double>(bytes) / (1 << 20),
             static_cast<double>(bytes) / (1 << 20) / wall, peak_mib(), failures.load());
  return failures.load() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "views";
  if (mode == "views") return views(arg(argc, argv, 2, 200'000), arg(argc, argv, 3, 21));
  if (mode == "decrypt") return decrypt(arg(argc, argv, 2, 64), arg(argc, argv, 3, 5));
  if (mode == "fetch" && argc > 2) return fetch(argv[2], arg(argc, argv, 3, 8), arg(argc, argv, 4, 1000), false, 0);
  // One worker and one segment, of 1 GiB unless a length is given. Without a URL, this mode and
  // fetch both fall through to the usage text and exit code 2.
  if (mode == "single" && argc > 2) return fetch(argv[2], 1, 1, true, arg(argc, argv, 3, 1ull << 30));
  fmt::print(stderr, "usage: bench-stream-segments views|decrypt|fetch <url>|single <url> ...\n");
  return 2;
}
