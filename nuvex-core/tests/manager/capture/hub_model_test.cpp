/*
 * Checks how a repository's files become downloads, how files already present are recognised, and
 * that the token stays out of the context record. ModelHome starts a core in its own home and
 * points the endpoint at a closed loopback port, so the tests look at items, queues and records
 * and not at transfers. The start mode steers an addition: Later adds the files without a queue,
 * while no mode at all brings in the model queue.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-core/manager/capture/hub_model.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "support/core_fixture.hpp"

namespace nuvex::core::manager::capture {
namespace {

namespace fs = std::filesystem;
using core::testing::CoreHome;
using hub::RepoFile;
using store::DownloadItem;

constexpr std::string_view kClosedHub = "http://127.0.0.1:1";

// Builds a listing entry; without the third argument it stands for a file listed without a hash.
RepoFile file(std::string path, std::uint64_t size, std::optional<std::string> sha256 = std::nullopt) {
  return RepoFile{std::move(path), size, std::move(sha256)};
}

// The order of the members matters: core is started from home, so home has to be initialised
// first, and on destruction the core pointer is released before home goes.
struct ModelHome {
  CoreHome home = CoreHome::make();
  std::shared_ptr<core::Core> core;
  fs::path folder;

  // The items are given to the core at start, before the endpoint changes. The checks use EXPECT
  // because the ASSERT macros return from the function, which a constructor does not allow.
  explicit ModelHome(const std::vector<DownloadItem>& items = {}) : core(home.start_with(items)) {
    folder = home.dir.path() / "models";
    auto patch = json::parse(R"({"huggingFace":{"endpoint":")" + std::string(kClosedHub) + R"("}})");
    EXPECT_TRUE(patch.has_value());
    EXPECT_TRUE(core->update_settings(*patch).has_value());
  }
  // The default mode adds the files unstarted; a test that wants the model queue has to pass
  // nullopt.
  AddModel model(std::vector<RepoFile> files, std::optional<StartMode> mode = StartMode{start_mode::Later{}}) const {
    return AddModel{hub::RepoKind::model, "acme/tiny", "abc123", std::move(files), folder.string(), std::move(mode)};
  }
  std::vector<DownloadItem> items() const {
    std::vector<DownloadItem> out;
    for (const std::string& id : core->item_ids_where([](const DownloadItem&) { return true; })) out.push_back(*core->item(id));
    // Sorting by position makes the result independent of the order in which the ids come back, so
    // tests can index into it.
    std::sort(out.begin(), out.end(), [](const DownloadItem& a, const DownloadItem& b) { return a.position < b.position; });
    return out;
  }
  std::size_t model_queues() const {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise, so a queue made twice would give 2.
    for (const store::Queue& q : core->queues()) n += q.id == kModelQueueId;
    return n;
  }
};

// The line is 64 * 1024 * 1024 = 67108864 bytes, and a file of exactly that size still counts as
// small. One byte more puts edge.bin in the second group, where it follows b.gguf by path, not by
// size.
TEST(HubModelAdd, SmallFilesFirstThenByPathAtTheSixtyFourMebibyteLine) {
  std::vector<RepoFile> files = {file("b.gguf", 5'000'000'000), file("config.json", 1024), file("a/tokenizer.json", 2'000'000),
                                 file("edge.bin", 67'108'865), file("small-edge.bin", 67'108'864)};
  sort_for_adding(files);
  std::vector<std::string> order;
  for (const RepoFile& f : files) order.push_back(f.path);
  EXPECT_EQ(order, (std::vector<std::string>{"a/tokenizer.json", "config.json", "small-edge.bin", "b.gguf", "edge.bin"}));
}

TEST(HubModelAdd, EachFileBecomesADownloadOfItsHubAddress) {
  ModelHome m;
  const std::string sha(64, 'c');
  auto added = m.core->hf_add(m.model({file("sub/dir/model.safetensors", 10, sha), file("empty.txt", 0)}));
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(*added, 2u);
  const auto items = m.items();
  ASSERT_EQ(items.size(), 2u);
  // Both files are small, so the path decides: empty.txt comes before sub/dir/model.safetensors
  // although it was given second.
  const DownloadItem& empty = items[0];
  const DownloadItem& model = items[1];
  EXPECT_EQ(model.url, std::string(kClosedHub) + "/acme/tiny/resolve/abc123/sub/dir/model.safetensors");
  EXPECT_EQ(model.file_name, "model.safetensors");
  // The repository path is split: its directories extend the chosen folder, and the last component
  // alone becomes the file name.
  EXPECT_EQ(model.save_dir, m.folder / "sub" / "dir");
  EXPECT_EQ(model.description, "acme/tiny \u00b7 Hugging Face");
  EXPECT_EQ(model.category, "other");
  EXPECT_EQ(model.checksum, "sha256:" + sha);
  EXPECT_EQ(model.size, 10u);
  EXPECT_EQ(empty.size, std::nullopt) << "size 0 gives no size";
  EXPECT_EQ(empty.checksum, std::nullopt);
  EXPECT_EQ(empty.save_dir, m.folder);
  EXPECT_EQ(m.model_queues(), 0u) << "a start mode makes no queue";
}

TEST(HubModelAdd, UnusualNamesAndIdsAddNothing) {
  ModelHome m;
  // The valid ok.json comes first, so the empty item list checked below shows that one bad name
  // refuses the whole call and leaves no partial addition.
  auto dotted = m.core->hf_add(m.model({file("ok.json", 1), file("../evil.sh", 1)}, std::nullopt));
  EXPECT_EQ(dotted.error(), "unusual file name: ../evil.sh");
  AddModel hostile = m.model({file("ok.json", 1)}, std::nullopt);
  hostile.id = "../../.config/autostart";
  EXPECT_EQ(m.core->hf_add(hostile).error(), "unusual repository id: ../../.config/autostart");
  EXPECT_TRUE(m.items().empty());
  // With no start mode a successful call would have made the model queue, so zero means the
  // refusal came before that step.
  EXPECT_EQ(m.model_queues(), 0u);
  HfPresentArgs present{hub::RepoKind::model, "a/b/c", "s", {}, m.folder.string()};
  EXPECT_EQ(m.core->hf_present(present).error(), "unusual repository id: a/b/c");
}

TEST(HubModelAdd, TheModelQueueIsMadeOnceLastTwoAtATimeAndStarted) {
  ModelHome m;
  const std::size_t before = m.core->queues().size();
  ASSERT_TRUE(m.core->hf_add(m.model({file("a.json", 1)}, std::nullopt)).has_value());
  // The second call has to find the queue made by the first; the count below would otherwise be
  // before + 2.
  ASSERT_TRUE(m.core->hf_add(m.model({file("b.json", 1)}, std::nullopt)).has_value());
  const auto queues = m.core->queues();
  ASSERT_EQ(queues.size(), before + 1);
  const store::Queue& queue = queues.back();
  EXPECT_EQ(queue.id, kModelQueueId);
  EXPECT_EQ(queue.name, kModelQueueName);
  EXPECT_EQ(queue.max_concurrent, 2u);
  // Positions count from zero, so the number of queues before the call is the position of the one
  // appended.
  EXPECT_EQ(queue.position, static_cast<std::int64_t>(before));
  EXPECT_TRUE(queue.running);
  for (const DownloadItem& item : m.items()) EXPECT_EQ(item.queue_id, kModelQueueId) << item.url;
  m.core->pause_all();  // the closed endpoint's retries need not run out
}

TEST(HubModelPresent, ListedBeatsOnDiskAndOnlyTheExactLengthCounts) {
  // The seeded items must exist before m does, and so before m.folder is known; this extra home
  // lends them a directory.
  CoreHome probe = CoreHome::make();
  const std::string base = std::string(kClosedHub) + "/acme/tiny/resolve/abc123/";
  auto item = [&](std::string id, std::string path, store::DownloadStatus status, bool trashed) {
    DownloadItem it = core::testing::plain_item(std::move(id), probe.dir.path());
    // The address has the same form that hf_add gives a file, which ties the item to its
    // repository, revision and path.
    it.url = base + path;
    it.status = status;
    it.trashed = trashed;
    return it;
  };
  ModelHome m({item("i1", "listed.bin", store::DownloadStatus::completed, false),
               item("i2", "failed.bin", store::DownloadStatus::failed, false),
               item("i3", "trashed.bin", store::DownloadStatus::completed, true)});
  // The directory also prepares the "d" entry of the request: a directory under a listed name must
  // not count as a file on disk.
  fs::create_directories(m.folder / "d");
  for (const auto& [name, size] : {std::pair{"listed.bin", 4}, {"failed.bin", 4}, {"d/there.bin", 4}, {"wrong.bin", 3}}) {
    std::ofstream(m.folder / name) << std::string(static_cast<std::size_t>(size), 'x');
  }
  // The disk is consulted where no completed, untrashed item exists. So failed.bin is found on
  // disk, while trashed.bin has no file there and appears in neither list. wrong.bin has 3 bytes
  // instead of 4, and ../x is passed over without failing the call.
  HfPresentArgs args{hub::RepoKind::model, "acme/tiny", "abc123",
                     {file("listed.bin", 4), file("failed.bin", 4), file("trashed.bin", 4), file("d/there.bin", 4),
                      file("wrong.bin", 4), file("../x", 4), file("d", 0)},
                     m.folder.string()};
  auto presence = m.core->hf_present(args);
  ASSERT_TRUE(presence.has_value()) << presence.error();
  EXPECT_EQ(presence->listed, (std::vector<std::string>{"listed.bin"}));
  EXPECT_EQ(presence->on_disk, (std::vector<std::string>{"failed.bin", "d/there.bin"}));
}

TEST(HubModelContext, TokenSourceOnlyNeverTheToken) {
  ModelHome m;
  auto context = m.core->hf_context();
  EXPECT_EQ(context.endpoint, kClosedHub);
  EXPECT_EQ(context.token, std::nullopt);
  EXPECT_EQ(context.folder, (m.home.dir.path() / "downloads" / "Models").string());
  auto patch = json::parse(R"({"huggingFace":{"token":"hf_secret"}})");
  ASSERT_TRUE(m.core->update_settings(*patch).has_value());
  context = m.core->hf_context();
  EXPECT_EQ(context.token, hub::TokenSource::settings);
  auto text = json::write_text(context);
  ASSERT_TRUE(text.has_value());
  // The written text is searched as well, because it would show the token under whatever key it
  // appeared.
  EXPECT_EQ(text->find("hf_secret"), std::string::npos);
  EXPECT_NE(text->find(R"("token":"settings")"), std::string::npos);
}

TEST(HubModelRecords, KindDefaultsToModelAndFolderIsRequired) {
  auto read = json::read_text<AddModel>(R"({"id":"a/b","sha":"s","files":[{"path":"x","size":1}],"folder":"/m"})");
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->kind, hub::RepoKind::model);
  EXPECT_EQ(read->mode, std::nullopt);
  ASSERT_TRUE(read->files.size() == 1);
  EXPECT_EQ(read->files[0].sha256, std::nullopt) << "sha256 absent reads as null";
  // The same record without its folder has to fail, as there is no default place to fall back on.
  EXPECT_FALSE(json::read_text<AddModel>(R"({"id":"a/b","sha":"s","files":[]})").has_value());
  // A kind may also come as an object with one key and a null value, and an explicit null mode is
  // accepted.
  auto one_key = json::read_text<AddModel>(R"({"kind":{"dataset":null},"id":"a/b","sha":"s","files":[],"folder":"/m","mode":null})");
  ASSERT_TRUE(one_key.has_value()) << one_key.error().message();
  EXPECT_EQ(one_key->kind, hub::RepoKind::dataset);
  // In the array form the values are matched by position: kind, id, sha, files, folder. The
  // trailing mode may be left out.
  auto array = json::read_text<AddModel>(R"(["model","a/b","s",[],"/m"])");
  ASSERT_TRUE(array.has_value()) << array.error().message();
}

}  // namespace
}  // namespace nuvex::core::manager::capture
