/*
 * Drives the worker thread that serves phone file transfers, using plain folders as its devices so
 * that no USB hardware is needed. A scan opens the phones it finds, and later calls to list or
 * read name a phone by its id, so a rig scans before anything else. Reads come back as a stream of
 * pieces that ends either quietly or with a failure, and drain_read collects that stream for the
 * checks. The last test covers how a relay starts its own worker.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "nuvex-engine/relay/mtp/folder_backend.hpp"
#include "nuvex-engine/relay/mtp/mtp_worker.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "support/phone_folders.hpp"
#include "support/read_entries.hpp"

namespace nuvex::engine::relay::mtp {
namespace {

using namespace std::chrono_literals;
using test::write_file;

// The worker thread over folder devices, with one phone "phone-a" open.
struct WorkerRig {
  // Members are initialised in this order, and it matters: the phone's folder has to exist before
  // the worker is started and the constructor scans. On destruction the order reverses, so the
  // worker goes before the folders it reads.
  test::PhoneFolders phones;
  // Shared with the backend, so a test can switch on a fault while the worker is already running.
  std::shared_ptr<FolderFaults> faults = std::make_shared<FolderFaults>();
  std::filesystem::path outbox = phones.phone("usb-1", "phone-a");
  MtpWorker worker = start_mtp_worker(MtpWorkerOptions{
      .backend = [root = phones.root(), faults = faults]() -> std::expected<std::unique_ptr<MtpBackend>, std::string> {
        return make_folder_backend(root, faults);
      },
      .clock = std::make_shared<concurrency::ManualClock>(),
      .package_id = std::string(test::kTestPackage)});

  // The scan is what makes "phone-a" known to the worker; without it, reads would answer that the
  // phone is not connected.
  WorkerRig() { EXPECT_EQ(worker.scan().size(), 1u); }

  // Puts the file in the outbox; gives its object id.
  std::string put(const std::string& name, std::string_view bytes) {
    write_file(outbox / name, bytes);
    return test::outbox_object(name);
  }
};

using test::drain_read;

TEST(MtpWorker, AFileArrivesInPiecesOfAtMost4MiB) {
  WorkerRig rig;
  const std::string content = test::patterned_bytes(9 * 1048576 + 5);
  const auto got = drain_read(rig.worker.read("phone-a", rig.put("k.chunk", content)));
  // 9 MiB and 5 bytes make two full pieces of 4 MiB, and 1048576 + 5 = 1048581 bytes remain for
  // the last one.
  EXPECT_EQ(got.pieces, (std::vector<std::size_t>{kPieceBytes, kPieceBytes, 1048581}));
  EXPECT_EQ(got.bytes, content);
  EXPECT_FALSE(got.failure);
}

TEST(MtpWorker, AnEmptyFileEndsWithoutAPiece) {
  WorkerRig rig;
  const auto got = drain_read(rig.worker.read("phone-a", rig.put("empty.chunk", "")));
  // Zero bytes give zero pieces instead of one empty piece, so a reader must take the plain end of
  // the stream as success.
  EXPECT_TRUE(got.pieces.empty());
  EXPECT_FALSE(got.failure);
}

TEST(MtpWorker, AReadThatBreaksOffEndsWithItsFailure) {
  WorkerRig rig;
  const std::string id = rig.put("k.chunk", test::patterned_bytes(100000));
  rig.faults->break_reads_after("usb-1", 4096);
  const auto got = drain_read(rig.worker.read("phone-a", id));
  // The bytes that arrived before the break are still delivered, and the failure follows them. A
  // reader therefore can't treat received data as a whole file until the stream has ended without
  // one.
  EXPECT_EQ(got.bytes.size(), 4096u);
  ASSERT_TRUE(got.failure);
  EXPECT_TRUE(got.failure->starts_with("USB read failed: ")) << *got.failure;
}

TEST(MtpWorker, AReadOfAnUnknownPhoneSaysSo) {
  WorkerRig rig;
  const auto got = drain_read(rig.worker.read("phone-b", test::outbox_object("x")));
  EXPECT_EQ(got.failure, "Phone not connected over USB file transfer");
}

struct ReadAllCase {
  std::size_t size;
  bool accepted;
};

class MtpReadAll : public ::testing::TestWithParam<ReadAllCase> {};

TEST_P(MtpReadAll, TakesFilesUpToTheMaximum) {
  WorkerRig rig;
  const std::string content = test::patterned_bytes(GetParam().size);
  // The limit is inclusive: 262144 bytes are accepted and 262145 are refused. The 5 MiB case is
  // also larger than a single 4 MiB piece.
  auto whole = rig.worker.read_all("phone-a", rig.put("m.json", content), 262144);
  if (GetParam().accepted) {
    ASSERT_TRUE(whole.has_value()) << whole.error();
    EXPECT_EQ(*whole, content);
  } else {
    EXPECT_EQ(whole.error(), "object too large");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MtpReadAll,
                         ::testing::Values(ReadAllCase{0, true}, ReadAllCase{262144, true}, ReadAllCase{262145, false},
                                           ReadAllCase{5 << 20, false}),
                         [](const auto& info) { return std::to_string(info.param.size) + "_bytes"; });

TEST(MtpWorker, AReceiverDroppedMidFileFreesTheWorker) {
  WorkerRig rig;
  const std::string id = rig.put("big.chunk", test::patterned_bytes(48 << 20));  // more than the queue holds
  {
    // Only the first of twelve 4 MiB pieces is taken. The receiver then goes out of scope while
    // the worker still has pieces to deliver.
    auto entries = rig.worker.read("phone-a", id);
    ASSERT_TRUE(entries.recv().has_value());
  }
  // The same worker thread serves this list, so an answer shows that it has given up the abandoned
  // read.
  auto listed = std::async(std::launch::async, [&] { return rig.worker.list("phone-a"); });
  ASSERT_EQ(listed.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(listed.get().has_value());
}

TEST(MtpWorker, RunsOnAThreadNamedVanduMtp) {
  WorkerRig rig;  // started, and answered a scan
  bool named = false;
  // Linux has one folder here for each thread, with the thread's name in "comm". A thread that
  // ends during the loop just yields an empty name, which matches nothing.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    named = named || name == "vandu-mtp";
  }
  EXPECT_TRUE(named);
}

TEST(MtpWorker, AWorkerWhoseBackendCouldNotBeMadeActsStopped) {
  MtpWorker worker = start_mtp_worker(MtpWorkerOptions{
      .backend = []() -> std::expected<std::unique_ptr<MtpBackend>, std::string> { return std::unexpected("no USB access"); },
      .clock = nullptr,
      .package_id = {}});
  EXPECT_EQ(worker.list("phone-a").error(), "MTP worker stopped");
  EXPECT_TRUE(worker.scan().empty());
  auto entries = worker.read("phone-a", "x");
  EXPECT_EQ(entries.recv().error(), concurrency::WaitError::closed);
  // The closed stream carries neither a piece nor a failure, exactly as an empty file does, so
  // read_all answers an empty text here and no error.
  EXPECT_EQ(worker.read_all("phone-a", "x", 10).value(), "");
}

}  // namespace
}  // namespace nuvex::engine::relay::mtp

namespace nuvex::engine::relay {
namespace {

TEST(RelayUsb, TheRelayStartsItsWorkerOnceWithTheStarterChosenBeforeTheFirstUse) {
  test::PhoneFolders phones;
  phones.phone("usb-1", "phone-a");
  int started = 0;
  // Counts the starts. It captures the local variables by reference, which holds because the relay
  // is declared after them and so is destroyed first.
  auto folder_worker = [&] {
    ++started;
    mtp::MtpWorkerOptions options;
    options.backend = [root = phones.root()]() -> std::expected<std::unique_ptr<mtp::MtpBackend>, std::string> {
      return mtp::make_folder_backend(root);
    };
    options.package_id = std::string(test::kTestPackage);
    return mtp::start_mtp_worker(std::move(options));
  };
  Relay relay;
  relay.set_usb_starter(folder_worker);
  EXPECT_EQ(relay.usb().scan().size(), 1u);
  relay.set_usb_starter([] { return mtp::start_mtp_worker(); });  // too late: changes nothing
  EXPECT_EQ(relay.usb().scan().size(), 1u);
  EXPECT_EQ(started, 1);
}

}  // namespace
}  // namespace nuvex::engine::relay
