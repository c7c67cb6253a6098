/*
 * Runs the worker against a phone simulator reached over HTTP, where the other worker tests use
 * folders directly. Each fixture test starts the simulator on a prepared outbox, points a worker
 * at its address and scans before listing or reading. Faults are sent to the running simulator as
 * JSON, which shows how lost phones and broken transfers reach the caller. The final test needs no
 * simulator and checks which addresses the backend accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/mtp/network_outbox_backend.hpp"
#include "support/phone_folders.hpp"
#include "support/read_entries.hpp"
#include "testing/launchers/gtest_skip.hpp"
#include "testing/launchers/relay_phone.hpp"

namespace nuvex::engine::relay::mtp {
namespace {

using namespace std::chrono_literals;
using testing::launchers::RelayPhone;

MtpWorker outbox_worker(const std::string& address) {
  // The address is copied into the lambda, so the lambda doesn't depend on the caller's string.
  // The read timeout is kept at two seconds so that the stalled transfer below ends quickly.
  return start_mtp_worker(MtpWorkerOptions{
      .backend = [address]() { return make_network_outbox_backend({address}, NetworkOutboxOptions{.read_timeout = 2s}); },
      .clock = std::make_shared<concurrency::ManualClock>(),
      .package_id = std::string(test::kTestPackage)});
}

using test::drain_read;

class NetworkOutbox : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creates the folder that the simulator serves, so it has to run before a test starts the
    // phone on it.
    outbox_ = phones_.phone("pixel", "phone-a");
    test::write_file(outbox_ / "k.chunk", content_);
    test::write_file(outbox_ / "empty.chunk", "");
  }

  test::PhoneFolders phones_;
  std::filesystem::path outbox_;
  // 9437187 bytes, enough for more than two 4 MiB pieces and well over the read_all limit used
  // below.
  const std::string content_ = test::patterned_bytes(9 * 1048576 + 3);
};

TEST_F(NetworkOutbox, ScansListsAndReadsThePhonesOutbox) {
  NUVEX_LAUNCH_OR_SKIP(phone, RelayPhone::start(phones_.root() / "pixel"));
  const MtpWorker worker = outbox_worker(phone.url());
  ASSERT_EQ(worker.scan(), (std::vector<UsbPhone>{{"phone-a", "Pixel 8"}}));
  auto files = worker.list("phone-a");
  ASSERT_TRUE(files.has_value()) << files.error();
  // Looked up by name, because the order of the listing is not something the test relies on.
  auto chunk = std::find_if(files->begin(), files->end(), [](const UsbFile& f) { return f.name == "k.chunk"; });
  ASSERT_NE(chunk, files->end());
  EXPECT_EQ(chunk->size, content_.size());
  const auto got = drain_read(worker.read("phone-a", chunk->object_id));
  // gtest evaluates the streamed text only when the check fails, so the optional is dereferenced
  // only when it holds a failure.
  EXPECT_FALSE(got.failure) << *got.failure;
  EXPECT_EQ(got.bytes, content_);
  EXPECT_LE(*std::max_element(got.pieces.begin(), got.pieces.end()), kPieceBytes);
  const auto empty = drain_read(worker.read("phone-a", test::outbox_object("empty.chunk")));
  EXPECT_TRUE(empty.pieces.empty());
  EXPECT_FALSE(empty.failure);
  EXPECT_EQ(worker.read_all("phone-a", test::outbox_object("k.chunk"), 262144).error(), "object too large");
}

TEST_F(NetworkOutbox, AChildWithoutANameIsLeftOut) {
  NUVEX_LAUNCH_OR_SKIP(phone, RelayPhone::start(phones_.root() / "pixel"));
  const MtpWorker worker = outbox_worker(phone.url());
  ASSERT_EQ(worker.scan().size(), 1u);
  // Set after the scan, so the phone is already open and only the listing is affected. One
  // nameless child must not fail the whole list: "empty.chunk" has to remain.
  phone.set_faults(R"({"hideNames":[")" + test::outbox_object("k.chunk") + R"("]})");
  auto files = worker.list("phone-a");
  ASSERT_TRUE(files.has_value()) << files.error();
  EXPECT_TRUE(std::none_of(files->begin(), files->end(), [](const UsbFile& f) { return f.name == "k.chunk"; }));
  EXPECT_TRUE(std::any_of(files->begin(), files->end(), [](const UsbFile& f) { return f.name == "empty.chunk"; }));
}

TEST_F(NetworkOutbox, AVanishedPhoneIsLostAndForgotten) {
  NUVEX_LAUNCH_OR_SKIP(phone, RelayPhone::start(phones_.root() / "pixel"));
  const MtpWorker worker = outbox_worker(phone.url());
  ASSERT_EQ(worker.scan().size(), 1u);
  phone.set_faults(R"({"vanish":true})");
  auto listed = worker.list("phone-a");
  ASSERT_FALSE(listed.has_value());
  EXPECT_TRUE(listed.error().starts_with("USB device lost: ")) << listed.error();
  // Losing the device during a call also removes it from the known phones. The loss isn't final,
  // though: once the fault is cleared, a new scan finds the phone again.
  EXPECT_TRUE(worker.scan().empty());
  phone.set_faults("{}");
  EXPECT_EQ(worker.scan().size(), 1u);
}

TEST_F(NetworkOutbox, ABrokenOrStalledTransferEndsWithAReadFailure) {
  NUVEX_LAUNCH_OR_SKIP(phone, RelayPhone::start(phones_.root() / "pixel"));
  const MtpWorker worker = outbox_worker(phone.url());
  ASSERT_EQ(worker.scan().size(), 1u);
  // The first fault cuts the transfer after 5000000 of 9437187 bytes; the second sends nothing
  // more until the read timeout ends it. Both run on one worker without another scan, so a failed
  // read leaves the phone open.
  for (const char* fault : {R"({"cutAfter":5000000})", R"({"stall":true})"}) {
    phone.set_faults(fault);
    const auto got = drain_read(worker.read("phone-a", test::outbox_object("k.chunk")));
    ASSERT_TRUE(got.failure) << fault;
    EXPECT_TRUE(got.failure->starts_with("USB read failed: ")) << *got.failure;
    EXPECT_LT(got.bytes.size(), content_.size());
  }
}

// Loopback covers more than one address of the 127 range, the IPv6 form and the name "localhost".
// The scheme must be plain http: https is refused even on loopback.
TEST(NetworkOutboxAddress, OnlyLoopbackHttpAddressesAreTaken) {
  struct Case {
    const char* address;
    bool taken;
  };
  for (const Case& c : {Case{"http://127.0.0.1:9", true}, Case{"http://127.8.0.1:9", true}, Case{"http://[::1]:9", true},
                        Case{"http://localhost:9", true}, Case{"http://192.168.1.20:8080", false},
                        Case{"http://phone.local:8080", false}, Case{"https://127.0.0.1:9", false},
                        Case{"ftp://127.0.0.1:9", false}, Case{"not an address", false}}) {
    auto backend = make_network_outbox_backend({c.address});
    EXPECT_EQ(backend.has_value(), c.taken) << c.address;
    if (!c.taken && !backend) {
      // The message must quote the refused address, so that a wrong setting can be recognised from
      // the error alone.
      EXPECT_NE(backend.error().find(c.address), std::string::npos) << backend.error();
    }
  }
}

}  // namespace
}  // namespace nuvex::engine::relay::mtp
