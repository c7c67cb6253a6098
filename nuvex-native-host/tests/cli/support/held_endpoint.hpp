#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace nuvex::native_host::testing_support {

// A stand-in for the application's endpoint on 127.0.0.1: every POST is answered with
// {"ok":true,"echo":<the request body>}, except that a request whose body contains "held" waits
// until release() is called. One thread per connection; each connection answers once and closes.
class HeldEndpoint {
 public:
  HeldEndpoint();
  ~HeldEndpoint();
  HeldEndpoint(const HeldEndpoint&) = delete;
  HeldEndpoint& operator=(const HeldEndpoint&) = delete;

  std::uint16_t port() const { return port_; }
  void release();
  // Waits (bounded) until `count` held requests have arrived.
  bool wait_held(std::size_t count);

 private:
  void serve(int fd);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  bool stopping_ = false;
  std::size_t held_ = 0;
  std::vector<std::thread> connections_;
};

}  // namespace nuvex::native_host::testing_support
