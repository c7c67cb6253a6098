#include <gtest/gtest.h>

#include "nuvex-engine/relay/mtp/libmtp_backend.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"

namespace nuvex::engine::relay::mtp {
namespace {

// This machine has no portable device: a real scan through libmtp answers no phone, and the
// worker goes on serving.
TEST(LibmtpBackend, AScanWithoutADeviceAnswersNoPhoneAndTheWorkerServesOn) {
  const MtpWorker worker = start_mtp_worker();
  EXPECT_TRUE(worker.scan().empty());
  EXPECT_EQ(worker.list("phone-a").error(), "Phone not connected over USB file transfer");
  auto entries = worker.read("phone-a", "object:1:2");
  auto first = entries.recv();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, ReadEntry(std::unexpected(std::string("Phone not connected over USB file transfer"))));
  EXPECT_TRUE(worker.scan().empty());
}

TEST(LibmtpBackend, TheDeviceListIsEmptyOrAnErrorWithoutADevice) {
  auto backend = make_libmtp_backend();
  ASSERT_TRUE(backend.has_value());
  auto devices = (*backend)->devices();
  if (devices) {
    EXPECT_TRUE(devices->empty());
  }
  EXPECT_FALSE((*backend)->open("usb:1:2").has_value());
}

}  // namespace
}  // namespace nuvex::engine::relay::mtp
