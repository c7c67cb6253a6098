/*
 * Checks how the outbox reader finds phones among attached devices and lists their files, with
 * folders as devices and a manual clock instead of real waiting. A test builds its folders, calls
 * `scan`, which opens the phones, and then calls `list` with the id from the status file, not the
 * folder's name. Failures are injected through the faults object shared with the backend. Expected
 * results cover retry delays, the choice between several outboxes, status file contents and the
 * loss of a phone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/relay/mtp/folder_backend.hpp"
#include "nuvex-engine/relay/mtp/outbox_reader.hpp"
#include "support/phone_folders.hpp"

namespace nuvex::engine::relay::mtp {
namespace {

using namespace std::chrono_literals;
using test::PhoneFolders;
using test::status_naming;
using test::write_file;

// The worker's algorithm over folder devices, on a manual clock, without the thread.
struct OutboxRig {
  PhoneFolders phones;
  // Shared with the backend, so a fault set in the middle of a test affects a reader that already
  // exists.
  std::shared_ptr<FolderFaults> faults = std::make_shared<FolderFaults>();
  concurrency::ManualClock clock;
  // Must stay after the members above: they are initialised in order of declaration, and this one
  // uses all three.
  OutboxReader reader{make_folder_backend(phones.root(), faults), clock, std::string(test::kTestPackage)};

  std::vector<std::string> file_names(const std::string& device_id) {
    auto files = reader.list(device_id);
    EXPECT_TRUE(files.has_value()) << files.error();
    std::vector<std::string> names;
    // The check above does not stop the test, so a failed listing has to become an empty list
    // here.
    for (const auto& f : files.value_or(std::vector<UsbFile>{})) names.push_back(f.name);
    return names;
  }
};

TEST(UsbOutbox, APhoneIsFoundByItsStatusFileAndListedWithSizes) {
  OutboxRig rig;
  const auto outbox = rig.phones.phone("usb-1", "phone-a");
  write_file(outbox / "k1.chunk", "0123456789");
  const auto phones = rig.reader.scan();
  // The id comes from the status file and the name from device.json; "usb-1" appears in neither.
  ASSERT_EQ(phones, (std::vector<UsbPhone>{{"phone-a", "Pixel 8"}}));
  auto files = rig.reader.list("phone-a");
  ASSERT_TRUE(files.has_value()) << files.error();
  // Searched by name, so the test does not depend on the order of the listing or on other files in
  // it.
  auto chunk = std::find_if(files->begin(), files->end(), [](const UsbFile& f) { return f.name == "k1.chunk"; });
  ASSERT_NE(chunk, files->end());
  EXPECT_EQ(chunk->size, 10u);
  EXPECT_EQ(rig.reader.list("phone-b").error(), "Phone not connected over USB file transfer");
}

TEST(UsbOutbox, NoDeviceAttachedForgetsTheOpenPhones) {
  OutboxRig rig;
  rig.phones.phone("usb-1", "phone-a");
  ASSERT_EQ(rig.reader.scan().size(), 1u);
  std::filesystem::remove_all(rig.phones.root() / "usb-1");
  EXPECT_TRUE(rig.reader.scan().empty());
  // The scan itself dropped the phone, so the listing reports it as not connected rather than as
  // lost.
  EXPECT_EQ(rig.reader.list("phone-a").error(), "Phone not connected over USB file transfer");
}

TEST(UsbOutbox, AStatusFileWrittenLateIsReadAtTheFirstScanAMinuteAfterTheFailure) {
  OutboxRig rig;
  rig.phones.device("usb-1");
  const auto outbox = rig.phones.outbox("usb-1", "Internal", "");
  EXPECT_TRUE(rig.reader.scan().empty());  // on the retry list now
  write_file(outbox / "vandu-relay.json", status_naming("phone-a"));
  rig.clock.advance(59s);
  // The file is already there, but the wait is not over. This early scan must not restart the wait
  // either, or the one at 60 seconds would still find nothing.
  EXPECT_TRUE(rig.reader.scan().empty());
  rig.clock.advance(1s);
  EXPECT_EQ(rig.reader.scan().size(), 1u);
}

TEST(UsbOutbox, ADeviceThatFailsToOpenWaitsAMinute) {
  OutboxRig rig;
  rig.phones.phone("usb-1", "phone-a");
  // Only one open is set to fail. A second try at 30 seconds would therefore succeed, so the empty
  // scan there shows that the device was not tried.
  rig.faults->fail_opens("usb-1", 1);
  EXPECT_TRUE(rig.reader.scan().empty());
  rig.clock.advance(30s);
  EXPECT_TRUE(rig.reader.scan().empty());
  rig.clock.advance(30s);
  EXPECT_EQ(rig.reader.scan().size(), 1u);
}

TEST(UsbOutbox, TheSecondStorageServesWhenTheFirstHasNoOutbox) {
  OutboxRig rig;
  rig.phones.device("usb-1");
  // This storage has the parent folders but no package folder, so the search has to go on after a
  // partial match.
  std::filesystem::create_directories(rig.phones.root() / "usb-1" / "A-storage" / "Android" / "data");
  const auto outbox = rig.phones.outbox("usb-1", "B-card", status_naming("phone-a"));
  write_file(outbox / "on-card.chunk", "x");
  ASSERT_EQ(rig.reader.scan().size(), 1u);
  const auto names = rig.file_names("phone-a");
  EXPECT_NE(std::find(names.begin(), names.end(), "on-card.chunk"), names.end());
}

TEST(UsbOutbox, TheReleaseAppWinsOverTheDevelopmentApp) {
  OutboxRig rig;
  rig.phones.device("usb-1");
  // Made before the release outbox, so being created first is not enough to win. The device still
  // counts as one phone, although both outboxes name one.
  rig.phones.outbox("usb-1", "Internal", status_naming("dev-phone"), std::string(test::kTestPackage) + ".dev");
  rig.phones.outbox("usb-1", "Internal", status_naming("release-phone"));
  const auto phones = rig.reader.scan();
  ASSERT_EQ(phones.size(), 1u);
  EXPECT_EQ(phones[0].device_id, "release-phone");
}

TEST(UsbOutbox, FolderAndStatusNamesAreFoundIgnoringAsciiCase) {
  OutboxRig rig;
  rig.phones.device("usb-1");
  // Built by hand because `outbox()` writes the folder names in their usual case.
  const auto outbox = rig.phones.root() / "usb-1" / "Internal" / "ANDROID" / "Data" / std::string(test::kTestPackage) /
                      "FILES" / "Relay-Outbox";
  write_file(outbox / "VANDU-Relay.JSON", status_naming("phone-a"));
  EXPECT_EQ(rig.reader.scan().size(), 1u);
}

// A status file that does not name a phone makes the device no phone for the relay.
struct StatusCase {
  // Becomes part of the test's name, so it must be unique and keep to letters, digits and
  // underscores.
  const char* name;
  const char* text;
  bool phone;
};

class UsbStatusFile : public ::testing::TestWithParam<StatusCase> {};

TEST_P(UsbStatusFile, NamesAPhoneOnlyWithATextDeviceId) {
  OutboxRig rig;
  rig.phones.device("usb-1");
  rig.phones.outbox("usb-1", "Internal", GetParam().text);
  EXPECT_EQ(rig.reader.scan().size(), GetParam().phone ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsbStatusFile,
    ::testing::Values(StatusCase{"object", R"({"deviceId":"p","other":1})", true},
                      StatusCase{"array", R"(["deviceId"])", false}, StatusCase{"no_device_id", R"({"id":"p"})", false},
                      StatusCase{"number_id", R"({"deviceId":7})", false}, StatusCase{"not_json", "deviceId=p", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbOutbox, AStatusFileIsReadOnlyUpToThePieceThatPasses64KiB) {
  OutboxRig rig;
  rig.phones.device("usb-1");
  // 70,000 bytes arrive in one piece and parse; 5 MiB are cut after the first 4 MiB piece.
  rig.phones.outbox("usb-1", "Internal", R"({"pad":")" + std::string(70000, 'x') + R"(","deviceId":"p"})");
  // 70,000 bytes is over 64 KiB (65,536), yet the file is accepted because the piece that passes
  // the limit is still used whole.
  EXPECT_EQ(rig.reader.scan().size(), 1u);
  rig.phones.device("usb-2");
  // The id comes after the padding, so a text cut at 4 MiB has neither the id nor its closing
  // brace.
  rig.phones.outbox("usb-2", "Internal", R"({"pad":")" + std::string(5 << 20, 'x') + R"(","deviceId":"q"})");
  // The one phone is still "usb-1"; the second device adds none.
  EXPECT_EQ(rig.reader.scan().size(), 1u);
}

TEST(UsbOutbox, TheSameDeviceIdOnTwoDevicesKeepsTheLaterOne) {
  OutboxRig rig;
  write_file(rig.phones.phone("usb-1", "phone-a") / "first.chunk", "1");
  write_file(rig.phones.phone("usb-2", "phone-a") / "second.chunk", "2");
  // Two devices are attached, but phones are kept by id, so the scan gives one.
  ASSERT_EQ(rig.reader.scan().size(), 1u);
  const auto names = rig.file_names("phone-a");
  EXPECT_NE(std::find(names.begin(), names.end(), "second.chunk"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "first.chunk"), names.end());
}

TEST(UsbOutbox, ACablePulledDuringAListingLosesThePhone) {
  OutboxRig rig;
  rig.phones.phone("usb-1", "phone-a");
  ASSERT_EQ(rig.reader.scan().size(), 1u);
  rig.faults->vanish("usb-1");
  auto listed = rig.reader.list("phone-a");
  ASSERT_FALSE(listed.has_value());
  EXPECT_TRUE(listed.error().starts_with("USB device lost: ")) << listed.error();
  // The device folder still exists; it is the fault that makes the device absent.
  EXPECT_TRUE(rig.reader.scan().empty());
  rig.faults->vanish("usb-1", false);
  // The clock has not moved, so a device that vanished does not have the one-minute wait of one
  // that failed to open.
  EXPECT_EQ(rig.reader.scan().size(), 1u);  // attached again: opened again
}

TEST(UsbOutbox, AFailedListingForgetsThePhoneUntilAScanOpensItAgain) {
  OutboxRig rig;
  const auto outbox = rig.phones.phone("usb-1", "phone-a");
  ASSERT_EQ(rig.reader.scan().size(), 1u);
  rig.faults->fail_listing("usb-1", test::outbox_object());
  EXPECT_TRUE(rig.reader.list("phone-a").error().starts_with("USB device lost: "));
  // The second call gives a different error: the phone was dropped by the first failure, and
  // `list` does not open it again by itself.
  EXPECT_EQ(rig.reader.list("phone-a").error(), "Phone not connected over USB file transfer");
}

TEST(UsbOutbox, AChildWhoseNameCannotBeReadIsLeftOut) {
  OutboxRig rig;
  const auto outbox = rig.phones.phone("usb-1", "phone-a");
  write_file(outbox / "a.chunk", "a");
  write_file(outbox / "b.chunk", "b");
  ASSERT_EQ(rig.reader.scan().size(), 1u);
  // Set after the scan, so it is the listing that meets the unreadable name. "b.chunk" must still
  // appear, as one bad child does not fail the whole listing.
  rig.faults->hide_name("usb-1", test::outbox_object("a.chunk"));
  const auto names = rig.file_names("phone-a");
  EXPECT_EQ(std::find(names.begin(), names.end(), "a.chunk"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "b.chunk"), names.end());
}

TEST(UsbOutbox, ADeviceWithoutANameIsAPhoneWithAnEmptyName) {
  OutboxRig rig;
  // An empty name writes no device.json. The phone is still found, since its id comes from the
  // status file.
  rig.phones.device("usb-1", "");
  rig.phones.outbox("usb-1", "Internal", status_naming("phone-a"));
  EXPECT_EQ(rig.reader.scan(), (std::vector<UsbPhone>{{"phone-a", ""}}));
}

}  // namespace
}  // namespace nuvex::engine::relay::mtp
