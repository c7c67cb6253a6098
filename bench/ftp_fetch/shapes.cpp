// What receiving a file over several FTP connections costs in CPU, by the shape of the receiving
// and writing threads alone: no libcurl, no user-space copy, no table, no checks beyond the bytes'
// count. Each connection logs in anonymously, asks PASV, REST and RETR for its share of the file
// and reads exactly that share; the shapes differ only in who reads and who writes:
//
//   worker-writer  one thread a connection reads into 1 MiB slabs taken from a pool bounded by
//                  a 64 MiB budget and queues them; one writing thread writes each slab at its
//                  offset and gives it back (the engine's shape)
//   locked-write   one thread a connection reads into its own 1 MiB buffer and writes it at its
//                  offset under one mutex (the reader waits for the file)
//   one-thread     one thread polls every connection, reads what is there and writes it at once
//                  (the shape of aria2c and lftp)
//
// Run by hand, under GNU time (bench/ftp_fetch/run.sh --rounds-of shapes):
//   bench-ftp-shapes <shape> <port> <path> <size> <connections> <out-file>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kSlab = 1 << 20;
constexpr std::size_t kBudgetSlabs = 64;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench-ftp-shapes: %s\n", what.c_str());
  std::exit(1);
}

int connect_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("cannot connect");
  return fd;
}

// One reply (the last line of a multi-line one), read a byte at a time: the control connection
// carries a few lines only.
std::string read_reply(int fd) {
  std::string line;
  for (;;) {
    char c = 0;
    if (recv(fd, &c, 1, 0) != 1) fail("control connection closed");
    line.push_back(c);
    if (c != '\n') continue;
    if (line.size() >= 4 && line[3] == ' ') return line;
    line.clear();
  }
}

std::string command(int fd, const std::string& text) {
  const std::string wire = text + "\r\n";
  if (send(fd, wire.data(), wire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(wire.size())) fail("cannot send");
  return read_reply(fd);
}

struct Range {
  int control = -1;
  int data = -1;
  std::uint64_t offset = 0;
  std::uint64_t left = 0;
};

// Logs in, opens the data connection and starts RETR at the range's start.
Range open_range(int port, const std::string& path, std::uint64_t start, std::uint64_t length) {
  Range r{connect_loopback(port), -1, start, length};
  read_reply(r.control);
  command(r.control, "USER anonymous");
  command(r.control, "PASS bench@");
  command(r.control, "TYPE I");
  const std::string pasv = command(r.control, "PASV");
  int h1 = 0, h2 = 0, h3 = 0, h4 = 0, p1 = 0, p2 = 0;
  const auto open = pasv.find('(');
  if (open == std::string::npos ||
      std::sscanf(pasv.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2) != 6) {
    fail("unreadable PASV reply: " + pasv);
  }
  r.data = connect_loopback(p1 * 256 + p2);
  command(r.control, "REST " + std::to_string(start));
  const std::string retr = command(r.control, "RETR " + path);
  if (retr.rfind("150", 0) != 0 && retr.rfind("125", 0) != 0) fail("RETR refused: " + retr);
  return r;
}

void close_range(Range& r) {
  close(r.data);
  close(r.control);
}

void write_at(int file, const std::byte* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = pwrite(file, bytes, size, static_cast<off_t>(offset));
    if (n <= 0) fail("cannot write");
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
}

// Reads up to `want` bytes that are there (at least one).
std::size_t read_some(Range& r, std::byte* into, std::size_t want) {
  const ssize_t n = recv(r.data, into, want, 0);
  if (n <= 0) fail("data connection ended early");
  return static_cast<std::size_t>(n);
}

struct Written {
  std::unique_ptr<std::byte[]> slab;
  std::uint64_t offset = 0;
  std::size_t size = 0;
};

void worker_writer(std::vector<Range>& ranges, int file) {
  std::counting_semaphore<kBudgetSlabs> budget(kBudgetSlabs);
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Written> queue;
  std::vector<std::unique_ptr<std::byte[]>> pool;
  std::size_t running = ranges.size();
  std::thread writer([&] {
    for (;;) {
      std::unique_lock held(lock);
      ready.wait(held, [&] { return !queue.empty() || running == 0; });
      if (queue.empty()) return;
      Written w = std::move(queue.front());
      queue.pop_front();
      held.unlock();
      write_at(file, w.slab.get(), w.size, w.offset);
      held.lock();
      pool.push_back(std::move(w.slab));
      held.unlock();
      budget.release();
    }
  });
  std::vector<std::thread> readers;
  for (Range& r : ranges) {
    readers.emplace_back([&, range = &r] {
      while (range->left > 0) {
        budget.acquire();
        std::unique_ptr<std::byte[]> slab;
        {
          std::lock_guard held(lock);
          if (!pool.empty()) {
            slab = std::move(pool.back());
            pool.pop_back();
          }
        }
        if (!slab) slab = std::make_unique<std::byte[]>(kSlab);
        std::size_t used = 0;
        while (used < kSlab && range->left > 0) {
          const std::size_t n = read_some(*range, slab.get() + used, std::min<std::uint64_t>(kSlab - used, range->left));
          used += n;
          range->left -= n;
        }
        std::lock_guard held(lock);
        queue.push_back(Written{std::move(slab), range->offset, used});
        range->offset += used;
        ready.notify_one();
      }
      std::lock_guard held(lock);
      --running;
      ready.notify_one();
    });
  }
  for (auto& t : readers) t.join();
  writer.join();
}

void locked_write(std::vector<Range>& ranges, int file) {
  std::mutex file_lock;
  std::vector<std::thread> readers;
  for (Range& r : ranges) {
    readers.emplace_back([&, range = &r] {
      auto buffer = std::make_unique<std::byte[]>(kSlab);
      while (range->left > 0) {
        const std::size_t n = read_some(*range, buffer.get(), std::min<std::uint64_t>(kSlab, range->left));
        std::lock_guard held(file_lock);
        write_at(file, buffer.get(), n, range->offset);
        range->offset += n;
        range->left -= n;
      }
    });
  }
  for (auto& t : readers) t.join();
}

void one_thread(std::vector<Range>& ranges, int file) {
  auto buffer = std::make_unique<std::byte[]>(kSlab);
  std::vector<pollfd> polled;
  for (Range& r : ranges) polled.push_back(pollfd{r.data, POLLIN, 0});
  std::size_t running = ranges.size();
  while (running > 0) {
    if (poll(polled.data(), polled.size(), -1) < 0) fail("poll failed");
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      Range& r = ranges[i];
      if (polled[i].fd < 0 || (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const std::size_t n = read_some(r, buffer.get(), std::min<std::uint64_t>(kSlab, r.left));
      write_at(file, buffer.get(), n, r.offset);
      r.offset += n;
      r.left -= n;
      if (r.left == 0) {
        polled[i].fd = -1;
        --running;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) fail("usage: bench-ftp-shapes <worker-writer|locked-write|one-thread> <port> <path> <size> <connections> <out-file>");
  const std::string_view shape = argv[1];
  const int port = std::atoi(argv[2]);
  const std::string path = argv[3];
  const std::uint64_t size = std::strtoull(argv[4], nullptr, 10);
  const std::uint64_t connections = std::strtoull(argv[5], nullptr, 10);
  if (connections == 0 || size < connections) fail("the size must be at least the number of connections");
  const int file = open(argv[6], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) fail("cannot open the output file");
  std::vector<Range> ranges;
  const std::uint64_t share = size / connections;
  for (std::uint64_t i = 0; i < connections; ++i) {
    const std::uint64_t start = i * share;
    ranges.push_back(open_range(port, path, start, i + 1 == connections ? size - start : share));
  }
  if (shape == "worker-writer") {
    worker_writer(ranges, file);
  } else if (shape == "locked-write") {
    locked_write(ranges, file);
  } else if (shape == "one-thread") {
    one_thread(ranges, file);
  } else {
    fail("unknown shape " + std::string(shape));
  }
  for (Range& r : ranges) close_range(r);
  if (close(file) != 0) fail("cannot close the output file");
  return 0;
}
