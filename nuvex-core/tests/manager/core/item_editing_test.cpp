/*
 * Checks how a running core applies edits to a download item, and how a change of name or folder
 * carries the item's files along. Tests seed a temporary home with items, start a core on it,
 * subscribe, then call update_item or move_to_folder and compare the reply, the core's own copy,
 * the disk and the events. A refused edit must leave the files and the record as they were.
 * Subscribing comes after the start and before the edit, so that drained events belong to the edit
 * alone. The running-job tests put a fake engine job into the core and read the commands sent to
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/log/memory_sink.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/item_patch.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/content_file.hpp"
#include "testing/fixtures/sha256.hpp"
#include "testing/fixtures/small_tmpfs.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

namespace fs = std::filesystem;
namespace fixtures = nuvex::testing::fixtures;
namespace job_command = engine::core::job_command;
using store::DownloadItem;
using store::DownloadStatus;
using testing::CoreHome;

// Unwraps the result without a check, so only text that must parse belongs here.
json::Value json_of(std::string_view text) { return json::parse(text).value(); }

// Goes through the real patch reader, so these tests cover the path from JSON text to the changed
// item. Only for patches the reader accepts; a refusal by update_item is a later step.
ItemPatch patch_of(std::string_view text) { return read_item_patch(text).value(); }

// Holds an address and a login, so that a case can show which nested parts of the stored request
// an edit rewrites and which it keeps.
const json::Value kRequest = json_of(R"({"url":"https://example.test/a","auth":{"username":"old","password":"pw"}})");

// The item announced by the only event, which must equal the stored row and the reply.
void expect_saved_once(CoreHome& home, concurrency::BroadcastReceiver<CoreEvent>& listener, const DownloadItem& reply) {
  auto events = testing::drain(listener);
  // An ASSERT in a void helper leaves only the helper: the calling test goes on after a failure
  // here. The list must hold exactly one event, so a second announcement of the same edit fails
  // too.
  ASSERT_EQ(testing::types_of(events), std::vector<std::string>{"itemUpdated"});
  EXPECT_EQ(std::get<event::ItemUpdated>(events[0]).item, reply);
  // Opens the store anew and reads the row back instead of asking the core, so a change that
  // reached only memory is caught. The check for one row limits this helper to homes with a single
  // item.
  auto stored = home.open_store().load_downloads();
  ASSERT_TRUE(stored && stored->size() == 1);
  DownloadItem row = stored->front();
  row.relay_compatible = reply.relay_compatible;  // never stored
  EXPECT_EQ(row, reply);
}

// One patch and what it must do to the item. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct EditCase {
  std::string name;
  std::string patch;
  // Gets the item as the core held it just before the patch and as update_item returned it; a case
  // looks only at the fields it is about.
  std::function<void(const DownloadItem& before, const DownloadItem& after)> check;
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case;
// without it the parameter would be shown as raw bytes.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class ItemEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(ItemEdits, AppliesStoresAndAnnounces) {
  const EditCase& c = GetParam();
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::plain_item("a", home.dir.path() / "dl");
  // The optional fields are filled in so that a case has something to lose: a queue and a checksum
  // to clear, a final address to drop, a login to overwrite.
  item.queue_id = "main";
  item.checksum = "sha256:00";
  item.final_url = "https://cdn.example.test/a";
  item.connections = 4;
  item.request = kRequest;
  auto core = home.start_with({item});
  // Taken from the core after its start rather than from the seeded item, so anything the start
  // itself changes is not blamed on the patch.
  const DownloadItem before = *core->item("a");
  auto listener = core->subscribe();

  auto updated = core->update_item("a", patch_of(c.patch));
  ASSERT_TRUE(updated) << updated.error().chain();
  // The reply and the core's item must be the same after the edit; the check below adds the event
  // and the stored row.
  EXPECT_EQ(*updated, *core->item("a"));
  c.check(before, *updated);
  expect_saved_once(home, listener, *updated);
}

// Each case starts its own core on its own home, so no edit sees the result of another.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ItemEdits,
    ::testing::Values(
        EditCase{"EmptyPatchStoresTheItemAgain", "{}",
                 [](const DownloadItem& b, const DownloadItem& a) { EXPECT_EQ(a, b); }},
        EditCase{"NoConnectionsGiveOne", R"({"connections":0})",
                 [](const DownloadItem&, const DownloadItem& a) { EXPECT_EQ(a.connections, 1); }},
        EditCase{"TwoHundredConnectionsGiveThirtyTwo", R"({"connections":200})",
                 [](const DownloadItem&, const DownloadItem& a) { EXPECT_EQ(a.connections, 32); }},
        EditCase{"BlankChecksumClears", R"({"checksum":"   "})",
                 [](const DownloadItem&, const DownloadItem& a) { EXPECT_FALSE(a.checksum); }},
        EditCase{"NullChecksumClears", R"({"checksum":null})",
                 [](const DownloadItem&, const DownloadItem& a) { EXPECT_FALSE(a.checksum); }},
        EditCase{"ChecksumKeepsItsSpaces", R"({"checksum":" md5:ab "})",
                 [](const DownloadItem&, const DownloadItem& a) { EXPECT_EQ(a.checksum, " md5:ab "); }},
        EditCase{"NullQueueLeavesTheQueue", R"({"queueId":null})",
                 [](const DownloadItem& b, const DownloadItem& a) {
                   // A null differs from a missing key: null takes the item out of \"main\", while
                   // the next case, which leaves the key out, keeps it there.
                   EXPECT_FALSE(a.queue_id);
                   // Leaving the queue does not renumber the item.
                   EXPECT_EQ(a.position, b.position);
                 }},
        EditCase{"AbsentQueueKeepsIt", R"({"description":"d"})",
                 [](const DownloadItem&, const DownloadItem& a) {
                   EXPECT_EQ(a.queue_id, "main");
                   EXPECT_EQ(a.description, "d");
                 }},
        EditCase{"UserNameAloneWritesAnEmptyPassword", R"({"username":"u"})",
                 [](const DownloadItem&, const DownloadItem& a) {
                   // The login is written as a pair. With only a user name given, the password
                   // becomes empty and the old \"pw\" is not carried over to the new user.
                   EXPECT_EQ(a.request, json_of(R"({"url":"https://example.test/a","auth":{"username":"u","password":""}})"));
                 }},
        EditCase{"PasswordAloneWritesAnEmptyUserNameWhichRemovesTheLogin", R"({"password":"p"})",
                 [](const DownloadItem&, const DownloadItem& a) {
                   // The missing user name counts as empty, not as the stored \"old\", and an
                   // empty user name turns the whole auth value into null. So a patch with just a
                   // password drops the login.
                   EXPECT_EQ(a.request, json_of(R"({"url":"https://example.test/a","auth":null})"));
                 }},
        EditCase{"NewAddressClearsTheFinalOne", R"({"url":"https://mirror.example.test/a"})",
                 [](const DownloadItem&, const DownloadItem& a) {
                   // The address is kept twice, in the item and inside the stored request, and
                   // both must change together. The final address belonged to the old one, so it
                   // is cleared.
                   EXPECT_EQ(a.url, "https://mirror.example.test/a");
                   EXPECT_FALSE(a.final_url);
                   EXPECT_EQ(a.request->as_object()->at("url"), json::Value("https://mirror.example.test/a"));
                 }},
        EditCase{"NameIsCleaned", R"({"fileName":"a:b*c?\"d.bin"})",
                 [](const DownloadItem&, const DownloadItem& a) {
                   // Checks only that the forbidden characters are gone and the tail is kept; how
                   // they are replaced is left open. In the patch, the backslash before the quote
                   // is JSON escaping, so the name holds a plain quote.
                   EXPECT_EQ(a.file_name.find_first_of(":*?\""), std::string::npos) << a.file_name;
                   EXPECT_NE(a.file_name.find("d.bin"), std::string::npos) << a.file_name;
                 }},
        EditCase{"CategoryAndLimitAsGiven", R"({"category":"nonesuch","speedLimit":0,"saveDir":"/elsewhere/x"})",
                 [](const DownloadItem& b, const DownloadItem& a) {
                   // A category is stored as given, whether or not one of that name exists.
                   EXPECT_EQ(a.category, "nonesuch");
                   // Zero is a value of its own here and is stored, unlike a missing key, which
                   // leaves the limit as it was.
                   EXPECT_EQ(a.speed_limit, 0U);
                   // This item has no data on disk, so the folder changes in the record alone and
                   // \"/elsewhere/x\" need not exist.
                   EXPECT_EQ(a.save_dir, "/elsewhere/x");
                   EXPECT_EQ(a.status, b.status);
                 }}),
    [](const auto& info) { return info.param.name; });

// A completed item whose file lies in `dir`.
DownloadItem completed_item(std::string id, const fs::path& dir, std::uint64_t size = 4096) {
  DownloadItem item = testing::plain_item(std::move(id), dir);
  item.status = DownloadStatus::completed;
  item.size = size;
  item.downloaded = size;
  fs::create_directories(dir);
  // Throws because GoogleTest's ASSERT macros work only in functions that return void.
  if (!fixtures::write_content_file(dir / item.file_name, size, 5)) throw std::runtime_error("content");
  return item;
}

TEST(ItemRelocation, ARunningItemIsRefusedEvenItsOwnName) {
  CoreHome home = CoreHome::make();
  auto core = home.start_with({testing::plain_item("a", home.dir.path() / "dl")});
  // Reserving a job is enough to make the item count as running; nothing has to be launched for
  // the refusal.
  ASSERT_TRUE(core->reserve_job("a"));
  auto listener = core->subscribe();
  // \"a.bin\" is the name the item already has. The refusal depends on the key being in the patch,
  // not on whether the value differs, which matches what relocating() reports.
  for (const char* patch : {R"({"fileName":"a.bin"})", R"({"saveDir":"/tmp"})"}) {
    auto refused = core->update_item("a", patch_of(patch));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Pause the download before renaming or moving it");
  }
  // Both refusals must come before anything is changed or announced.
  EXPECT_TRUE(testing::drain(listener).empty());
  // An unknown id is an error even for a patch that asks for nothing.
  EXPECT_EQ(core->update_item("x", ItemPatch{}).error().message, "unknown item");
}

TEST(ItemRelocation, ACompletedFileIsRenamedAndCleanedOnDisk) {
  CoreHome home = CoreHome::make();
  DownloadItem item = completed_item("a", home.dir.path() / "dl");
  // Taken before the rename, so that the file found under the new name can be shown to be the same
  // content and not an empty or new one.
  const std::string digest = fixtures::sha256_file_hex(item.save_dir / item.file_name).value();
  auto core = home.start_with({item});
  // As JSON this name reads r:e*n?a\"me.bin, with four characters that must not reach the disk.
  auto renamed = core->update_item("a", patch_of(R"({"fileName":"r:e*n?a\"me.bin"})"));
  ASSERT_TRUE(renamed) << renamed.error().chain();
  EXPECT_EQ(renamed->file_name.find_first_of(":*?\""), std::string::npos) << renamed->file_name;
  EXPECT_FALSE(fs::exists(item.save_dir / item.file_name));
  // Looks the file up by the name in the reply: the record and the disk must agree on the cleaned
  // form, whatever that form is.
  EXPECT_EQ(fixtures::sha256_file_hex(renamed->save_dir / renamed->file_name).value_or(""), digest);
  EXPECT_EQ(renamed->status, DownloadStatus::completed);
}

TEST(ItemRelocation, ACompletedItemWhoseFileWasDeletedChangesTheRecord) {
  CoreHome home = CoreHome::make();
  DownloadItem item = completed_item("a", home.dir.path() / "dl");
  // Removed before the core starts: the record still says completed, but there is nothing left to
  // move.
  fs::remove(item.save_dir / item.file_name);
  auto core = home.start_with({item});
  // The folder is pasted into the JSON text as it is, which works only while the path holds no
  // quotes or backslashes.
  auto moved = core->update_item("a", patch_of(R"({"fileName":"b.bin","saveDir":")" + (home.dir / "new").string() + "\"}"));
  ASSERT_TRUE(moved) << moved.error().chain();
  EXPECT_EQ(moved->file_name, "b.bin");
  EXPECT_EQ(moved->save_dir, home.dir / "new");
  // With no file to move, the target folder is not created either; only the record points there.
  EXPECT_FALSE(fs::exists(home.dir / "new"));
}

TEST(ItemRelocation, AnExistingTargetIsRefusedAndBothFilesStay) {
  CoreHome home = CoreHome::make();
  DownloadItem item = completed_item("a", home.dir.path() / "dl");
  // A file the item does not own already has the wanted name. It must neither be overwritten nor
  // make the rename pick another name.
  ASSERT_TRUE(fixtures::write_text_file(item.save_dir / "taken.bin", "theirs"));
  const std::string digest = fixtures::sha256_file_hex(item.save_dir / item.file_name).value();
  auto core = home.start_with({item});
  const DownloadItem before = *core->item("a");
  auto listener = core->subscribe();
  // The description could be applied by itself, but a patch is taken whole or not at all: once the
  // rename is refused, the comparison with the earlier item shows that \"x\" was dropped too.
  auto refused = core->update_item("a", patch_of(R"({"fileName":"taken.bin","description":"x"})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, (item.save_dir / "taken.bin").string() + " already exists");
  EXPECT_EQ(*core->item("a"), before);
  EXPECT_TRUE(testing::drain(listener).empty());
  EXPECT_EQ(fixtures::read_text_file(item.save_dir / "taken.bin").value_or(""), "theirs");
  EXPECT_EQ(fixtures::sha256_file_hex(item.save_dir / item.file_name).value_or(""), digest);
}

TEST(ItemRelocation, ARelativeFolderIsRefused) {
  CoreHome home = CoreHome::make();
  DownloadItem item = completed_item("a", home.dir.path() / "dl");
  auto core = home.start_with({item});
  // The empty text is not an absolute path either, so it is refused like \"sub/dir\" and does not
  // mean \"keep the folder\". The message then ends right after the colon and space.
  for (const char* dir : {"", "sub/dir"}) {
    auto refused = core->update_item("a", patch_of(std::string(R"({"saveDir":")") + dir + "\"}"));
    ASSERT_FALSE(refused) << dir;
    EXPECT_EQ(refused.error().message, std::string("not an absolute folder: ") + dir);
  }
  EXPECT_TRUE(fs::exists(item.save_dir / item.file_name));
}

// A rename cannot cross file systems, so this move has to copy the data and then delete the
// source, which the renames within one folder never exercise.
TEST(ItemRelocation, ACompletedFileMovesFromASmallTmpfsToTheDisk) {
  auto tmpfs = fixtures::SmallTmpfs::mount("2m");
  // Mounting may not be possible where the tests run; the test is then skipped, not failed.
  if (!tmpfs) GTEST_SKIP() << tmpfs.error();
  CoreHome home = CoreHome::make();
  // One MiB of content fits on the 2 MiB mount, so the source can be written there in full.
  DownloadItem item = completed_item("a", tmpfs->path() / "dl", 1024 * 1024);
  const std::string digest = fixtures::sha256_file_hex(item.save_dir / item.file_name).value();
  auto core = home.start_with({item});
  // Neither of the two levels exists yet, so the move has to create both.
  const fs::path disk = home.dir / "on-disk" / "deeper";
  auto moved = core->update_item("a", patch_of(R"({"saveDir":")" + disk.string() + "\"}"));
  ASSERT_TRUE(moved) << moved.error().chain();
  EXPECT_EQ(moved->save_dir, disk);
  EXPECT_FALSE(fs::exists(item.save_dir / item.file_name));
  EXPECT_EQ(fixtures::sha256_file_hex(disk / item.file_name).value_or(""), digest);
  // Nothing is left beside the target.
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(disk)) entries.push_back(e.path().filename());
  // The folder was created by this move, so its only entry must be the item's file; a temporary
  // file from the copy would show up here.
  EXPECT_EQ(entries, std::vector<fs::path>{item.file_name});
}

// Three MiB cannot fit on a 1 MiB mount, so the copy breaks off partway. The source may be deleted
// only after a full copy, and the record may change only after that.
TEST(ItemRelocation, AFileTooBigForTheTargetStaysWhereItWas) {
  auto tmpfs = fixtures::SmallTmpfs::mount("1m");
  if (!tmpfs) GTEST_SKIP() << tmpfs.error();
  CoreHome home = CoreHome::make();
  DownloadItem item = completed_item("a", home.dir.path() / "dl", 3 * 1024 * 1024);
  const std::string digest = fixtures::sha256_file_hex(item.save_dir / item.file_name).value();
  auto core = home.start_with({item});
  const DownloadItem before = *core->item("a");
  auto refused = core->update_item("a", patch_of(R"({"saveDir":")" + tmpfs->path().string() + "\"}"));
  ASSERT_FALSE(refused);
  // Checks only that the copy step is named, as the rest of the message depends on the system's
  // error text.
  EXPECT_NE(refused.error().message.find("copy "), std::string::npos) << refused.error().message;
  EXPECT_EQ(*core->item("a"), before);
  EXPECT_EQ(fixtures::sha256_file_hex(item.save_dir / item.file_name).value_or(""), digest);
  // The part that was already written must be removed again, or it would take up the full target
  // and block a later try under the same name.
  EXPECT_TRUE(fs::is_empty(tmpfs->path()));
}

// A paused item with half its data in its own part file, and the state that says so.
DownloadItem paused_with_part(std::string id, const fs::path& dir) {
  // The record, the part file and the resume state must tell the same story: of 10 bytes, the one
  // segment runs from 0 to 10 and stands at 4, so 4 bytes are downloaded.
  DownloadItem item = testing::plain_item(std::move(id), dir);
  item.status = DownloadStatus::paused;
  item.size = 10;
  item.downloaded = 4;
  fs::create_directories(dir);
  const fs::path final_path = dir / item.file_name;
  const fs::path part = dir / (item.file_name + ".vandupart");
  // The part file has its full length from the start: \"abcd\" is the data up to position 4 and
  // the six underscores stand for the bytes still to come.
  if (!fixtures::write_text_file(part, "abcd______")) throw std::runtime_error("part");
  // The state names the part file and the final file by full path, so moving the item without
  // rewriting both would leave a resume looking in the old place.
  item.resume = json_of(R"({"version":1,"kind":"http","url":"https://example.test/a","final_url":null,"part_path":")" +
                        part.string() + R"(","final_path":")" + final_path.string() +
                        R"(","total_size":10,"etag":null,"last_modified":null,"resumable":true,)"
                        R"("segments":[{"start":0,"pos":4,"end":10}],"media":null})");
  return item;
}

TEST(ItemRelocation, APausedItemTakesItsPartFileAndItsStateAlong) {
  CoreHome home = CoreHome::make();
  DownloadItem item = paused_with_part("a", home.dir.path() / "dl");
  auto core = home.start_with({item});
  const fs::path other = home.dir / "other";
  // Changes name and folder in one patch; the part file must end up with both applied, in a folder
  // that did not exist before.
  auto moved = core->update_item("a", patch_of(R"({"fileName":"new.bin","saveDir":")" + other.string() + "\"}"));
  ASSERT_TRUE(moved) << moved.error().chain();
  EXPECT_FALSE(fs::exists(item.save_dir / "a.bin.vandupart"));
  EXPECT_EQ(fixtures::read_text_file(other / "new.bin.vandupart").value_or(""), "abcd______");
  // Reads the state back as the resume code would, so a state that no longer parses after the
  // rewrite fails here.
  auto state = jobs::stored_resume_state(*moved);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->final_path, other / "new.bin");
  EXPECT_EQ(state->part_path, other / "new.bin.vandupart");
  // The segment list survives the rewrite, so the move does not throw away what is known about the
  // download.
  EXPECT_EQ(state->segments.size(), 1U);
  EXPECT_EQ(moved->status, DownloadStatus::paused);
}

TEST(ItemRelocation, APartFileThatCannotMoveRefusesThePatch) {
  CoreHome home = CoreHome::make();
  DownloadItem item = paused_with_part("a", home.dir.path() / "dl");
  // Only the part file's new name is taken; \"new.bin\" itself is free. The refusal therefore
  // shows that the part file's target is checked as well as the final one.
  ASSERT_TRUE(fixtures::write_text_file(item.save_dir / "new.bin.vandupart", "someone else's"));
  auto core = home.start_with({item});
  const DownloadItem before = *core->item("a");
  auto refused = core->update_item("a", patch_of(R"({"fileName":"new.bin"})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, (item.save_dir / "new.bin.vandupart").string() + " already exists");
  EXPECT_EQ(*core->item("a"), before);
  EXPECT_EQ(fixtures::read_text_file(item.save_dir / "a.bin.vandupart").value_or(""), "abcd______");
  EXPECT_EQ(fixtures::read_text_file(item.save_dir / "new.bin.vandupart").value_or(""), "someone else's");
}

// A running engine job whose commands the test receives, kept in the item's running-jobs entry.
struct FakeRunning {
  // Keeps the job together with the receiving end of its commands, so the test stands in for the
  // engine and sees what the core sends.
  engine::core::JobHandle::Created created;
};

FakeRunning install_fake_job(Core& core, std::string_view id, std::uint64_t speed_limit) {
  FakeRunning fake{engine::core::JobHandle::create("https://example.test/a", engine::core::JobKind::Http, speed_limit)};
  // The reservation comes first because install_job needs the generation it returns to tie the job
  // to this reservation.
  auto generation = core.reserve_job(id);
  if (!generation) throw std::runtime_error("reserve");
  core.install_job(id, *generation,
                   jobs::RunningJob{jobs::running_job::Engine{std::make_shared<jobs::EngineJobEntry>(fake.created.job)}});
  return fake;
}

TEST(ItemEditsRunning, ARunningJobGetsTheLimitAtOnceAndTheCountAsGiven) {
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::plain_item("a", home.dir.path() / "dl");
  // With a final address already known, an edit without a new one has no reason to send an address
  // change, which the last check relies on.
  item.final_url = "https://cdn.example.test/a";
  auto core = home.start_with({item});
  FakeRunning fake = install_fake_job(*core, "a", 5000);
  auto updated = core->update_item("a", patch_of(R"({"speedLimit":0,"connections":200})"));
  ASSERT_TRUE(updated) << updated.error().chain();
  // The two sides get different numbers: the record is capped at 32, while the job below is sent
  // the 200 from the patch.
  EXPECT_EQ(updated->connections, 32);
  // The limit goes straight to the job's limiter, from 5000 to 0, and not through a command; the
  // connection count is the only command received.
  EXPECT_EQ(fake.created.job->limiter()->limit(), 0U);
  auto sent = fake.created.commands.try_recv();
  ASSERT_TRUE(sent);
  EXPECT_EQ(std::get<job_command::SetConnections>(*sent).connections, 200);
  // The final address is known and the patch has no new one: no address change.
  EXPECT_FALSE(fake.created.commands.try_recv());
}

TEST(ItemEditsRunning, ANewAddressReachesTheRunningJob) {
  CoreHome home = CoreHome::make();
  DownloadItem item = testing::plain_item("a", home.dir.path() / "dl");
  item.final_url = "https://cdn.example.test/a";
  auto core = home.start_with({item});
  FakeRunning fake = install_fake_job(*core, "a", 0);
  auto updated = core->update_item("a", patch_of(R"({"url":"https://mirror.example.test/a"})"));
  ASSERT_TRUE(updated) << updated.error().chain();
  auto sent = fake.created.commands.recv();
  ASSERT_TRUE(sent);
  // The job must get the new address, not the final address stored for the old one. std::get
  // throws if some other command came first.
  auto& change = std::get<job_command::ChangeAddress>(*sent);
  // The command carries a reply channel, and the next line answers it in the engine's place.
  EXPECT_EQ(change.url, "https://mirror.example.test/a");
  (void)change.reply.send({});
}

TEST(MoveToFolder, ACompletedItemMovesAndAHalfDoneOneStays) {
  CoreHome home = CoreHome::make();
  const fs::path dl = home.dir / "dl";
  const fs::path target = home.dir / "target";
  DownloadItem done = completed_item("done", dl);
  DownloadItem half = paused_with_part("half", dl);
  DownloadItem fresh = testing::plain_item("fresh", dl);  // no data yet: only the record moves
  DownloadItem torrent = testing::plain_item("torrent", dl);
  // A torrent is left in place even without data, unlike the plain item above it.
  torrent.kind = engine::records::DownloadKind::torrent;
  DownloadItem trashed = completed_item("trashed", dl);
  trashed.trashed = true;
  auto core = home.start_with({done, half, fresh, torrent, trashed});
  // The pair counts moved and left-behind items. Here \"done\" gives the first 1 and \"half\" the
  // second; the unknown id is counted in neither, so the sum can be smaller than the number of
  // ids.
  EXPECT_EQ(core->move_to_folder({"done", "half", "nonesuch"}, target), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
  EXPECT_EQ(core->move_to_folder({"fresh", "torrent", "trashed"}, target),
            (std::pair<std::uint64_t, std::uint64_t>{1, 2}));
  EXPECT_EQ(core->item("done")->save_dir, target);
  EXPECT_TRUE(fs::exists(target / "done.bin"));
  EXPECT_EQ(core->item("half")->save_dir, dl);
  EXPECT_TRUE(fs::exists(dl / "half.bin.vandupart"));
  EXPECT_EQ(core->item("fresh")->save_dir, target);
  EXPECT_EQ(core->item("trashed")->save_dir, dl);
}

TEST(MoveToFolder, AnItemAlreadyThereCountsAsMovedAndNothingIsTouched) {
  CoreHome home = CoreHome::make();
  DownloadItem done = completed_item("done", home.dir / "dl");
  auto core = home.start_with({done});
  auto listener = core->subscribe();
  // Appending an empty path adds a trailing separator, so the folder is spelled differently but is
  // the same one. The comparison has to see through that, or the item would be moved onto its own
  // file.
  EXPECT_EQ(core->move_to_folder({"done"}, home.dir / "dl" / ""), (std::pair<std::uint64_t, std::uint64_t>{1, 0}));
  EXPECT_TRUE(testing::drain(listener).empty());
  EXPECT_TRUE(fs::exists(home.dir / "dl" / "done.bin"));
}

TEST(MoveToFolder, AFailedMoveIsLoggedAndStays) {
  // Set up before the core, so that lines logged from its start onwards are captured.
  log::CapturedLog log;
  CoreHome home = CoreHome::make();
  DownloadItem done = completed_item("done", home.dir / "dl");
  const fs::path target = home.dir / "target";
  fs::create_directories(target);
  ASSERT_TRUE(fixtures::write_text_file(target / "done.bin", "theirs"));
  auto core = home.start_with({done});
  // A failed move raises no error to the caller: it is counted in the second number, and the
  // reason can be found only in the log.
  EXPECT_EQ(core->move_to_folder({"done"}, target), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
  const std::string line = "move done to " + target.string() + ": " + (target / "done.bin").string() + " already exists";
  EXPECT_TRUE(log.contains(line)) << ::testing::PrintToString(log.sink().lines());
  // The record stays with the file when the move fails.
  EXPECT_EQ(core->item("done")->save_dir, home.dir / "dl");
}

}  // namespace
}  // namespace nuvex::core::manager::core
