// A damaged database file is kept aside, byte for byte, and a new store takes every row that can
// still be read from it, past the pages that cannot.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "nuvex-core/store/recover.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/store_fixture.hpp"

namespace nuvex::core::store {
namespace {

constexpr int kItems = 300;
// The damage below is aligned and sized by this value, which is SQLite's default page size and has
// to match that of the store's file.
constexpr std::size_t kPage = 4096;

// Zero padding gives ids of equal length, and dropping the leading letter gives the number back:
// d0150 is item 150.
std::string item_id(int n) { return fmt::format("d{:04}", n); }

// Builds the same item for the same number, so a recovered row can be compared with one rebuilt
// from its id alone. The marker in the description lets a test find a given row in the raw bytes
// of the file.
DownloadItem item(int n) {
  DownloadItem d;
  d.id = item_id(n);
  d.url = fmt::format("https://h.example/f{}", n);
  d.file_name = fmt::format("f{}.bin", n);
  d.save_dir = "/downloads";
  d.description = fmt::format("marker-{:04}-", n) + std::string(900, 'x');  // four rows to a page
  d.added_at = 1000 + n;
  return d;
}

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The same bytes in every run.
std::string noise(std::size_t size) {
  std::mt19937 random(20261219);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

class Recover : public test::StoreTest {
 protected:
  // The downloads and a settings row, the store closed again (its journal back in the file).
  void fill() {
    Store store = open_or_fail();
    // A failed ASSERT in this helper returns from fill() alone; the calling test carries on.
    ASSERT_TRUE(store.put_setting("settings", R"({"general":{"startMinimized":true}})").has_value());
    std::vector<DownloadItem> items;
    for (int n = 0; n < kItems; ++n) items.push_back(item(n));
    ASSERT_TRUE(store.upsert_downloads(items).has_value());
  }
  // The suffix ends in the stamp that the tests pass to recover_database, so the two literals must
  // change together.
  std::filesystem::path kept() const { return path.native() + ".damaged-20261219-120000"; }
};

struct Damage {
  const char* why;
  std::function<void(std::string&)> apply;
  // Whether reading the downloads fails before the recovery, and so rows are known to be lost;
  // random bytes in the middle may also fall on pages a read of the rows never needs.
  bool rows_lost;
};

// Each kind of damage goes through the same steps on a new store: fill, damage, recover, then
// compare the copied rows with rebuilt items and the report with the rows loaded.
TEST_F(Recover, ADamagedFileIsKeptAndEveryReadableRowCopied) {
  const std::vector<Damage> damages = {
      {"a page of the downloads overwritten",
       [](std::string& bytes) {
         // Dividing and multiplying by the page size rounds down to the start of the page: a
         // marker at 250000 gives 61 * 4096 = 249856. The whole page that holds item 150 is then
         // replaced, and the file keeps its length.
         std::size_t at = bytes.find("marker-0150-") / kPage * kPage;
         bytes.replace(at, kPage, noise(kPage));
       },
       true},
      {"8 KiB of random bytes in the middle", [](std::string& bytes) { bytes.replace(bytes.size() / 2, 8192, noise(8192)); },
       false},
      {"the file cut to half its length", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }, true},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.why);
    // Both names are cleared with their side files before each pass. A kept file left from the
    // pass before would make recovery choose another name, and the check of kept_as would fail.
    for (const auto& file : {path, kept()}) {
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.native() + suffix);
    }
    fill();
    std::string bytes = bytes_of(path);
    damage.apply(bytes);
    write_bytes(path, bytes);
    if (damage.rows_lost) {
      // Damage may show when the file is opened or not until the rows are read, so both errors are
      // folded into one result. The block also closes this store before recovery starts.
      auto before = open();
      auto loaded = before ? before->load_downloads() : std::unexpected(before.error());
      ASSERT_FALSE(loaded.has_value());
      EXPECT_TRUE(loaded.error().is_damage()) << loaded.error().message();
    }

    auto recovered = recover_database(path, protection, "20261219-120000");
    ASSERT_TRUE(recovered.has_value()) << recovered.error();
    EXPECT_EQ(recovered->kept_as, kept());
    EXPECT_EQ(bytes_of(kept()), bytes) << "the damaged file is kept as it was";

    Store fresh = open_or_fail();
    auto loaded = fresh.load_downloads();
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    std::set<std::string> ids;
    for (const DownloadItem& d : *loaded) {
      ids.insert(d.id);
      // std::stoi reads base ten, so the leading zeros in "0150" do not make it octal.
      EXPECT_EQ(d, item(std::stoi(d.id.substr(1)))) << d.id;
    }
    EXPECT_TRUE(ids.contains(item_id(0)));
    // The bound is 100 of 300 rows, which leaves room for the file cut in half, where the rows
    // beyond the cut are gone.
    EXPECT_GT(ids.size(), static_cast<std::size_t>(kItems / 3)) << "the rows before the damage come back";
    // The case is picked by the start of its description, so that text and this prefix must change
    // together. Item 299 lies past the lost page, so finding it shows that reading resumed after
    // the gap.
    if (std::string(damage.why).starts_with("a page")) {
      EXPECT_TRUE(ids.contains(item_id(kItems - 1))) << "the rows after the damaged page come back too";
    }
    EXPECT_EQ(fresh.get_setting("settings").value(), R"({"general":{"startMinimized":true}})");
    auto downloads = std::ranges::find(recovered->tables, std::string("downloads"), &TableRecovery::table);
    ASSERT_NE(downloads, recovered->tables.end());
    // The reported count must equal the distinct ids that the new store really loads.
    EXPECT_EQ(downloads->rows, static_cast<std::int64_t>(ids.size()));
    const std::string text = recovery_text(*recovered);
    EXPECT_NE(text.find("kept as " + kept().string()), std::string::npos) << text;
    EXPECT_NE(text.find(fmt::format("{} downloads", ids.size())), std::string::npos) << text;
    if (damage.rows_lost) {
      EXPECT_LT(ids.size(), static_cast<std::size_t>(kItems));
      EXPECT_TRUE(downloads->pages_lost);
      EXPECT_NE(text.find("Some downloads were on pages that could not be read"), std::string::npos) << text;
    }
  }
}

TEST_F(Recover, AFileThatIsNoDatabaseIsKeptAndTheNewStoreStartsEmpty) {
  write_bytes(path, noise(64 * 1024));
  auto recovered = recover_database(path, protection, "20261219-120000");
  ASSERT_TRUE(recovered.has_value()) << recovered.error();
  // The noise is generated again instead of being saved, which works because equal sizes give
  // equal bytes.
  EXPECT_EQ(bytes_of(kept()), noise(64 * 1024));
  Store fresh = open_or_fail();
  EXPECT_TRUE(fresh.load_downloads().value().empty());
  // Recovery counts as a success even when no row could be copied.
  for (const TableRecovery& t : recovered->tables) EXPECT_EQ(t.rows, 0) << t.table;
}

TEST_F(Recover, ATakenNameIsNotOverwrittenAndAMissingFileIsRefused) {
  // Nothing has been written at the path yet; the refusal must not create a database there either.
  auto missing = recover_database(path, protection, "20261219-120000");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "there is no database at " + path.string());
  EXPECT_FALSE(std::filesystem::exists(path));

  // Occupies the name that recovery would choose first, so the damaged file has to go to the same
  // name with "-2" added.
  write_bytes(kept(), "an earlier damaged file");
  fill();
  auto recovered = recover_database(path, protection, "20261219-120000");
  ASSERT_TRUE(recovered.has_value()) << recovered.error();
  EXPECT_EQ(recovered->kept_as, kept().native() + "-2");
  EXPECT_EQ(bytes_of(kept()), "an earlier damaged file");
  EXPECT_EQ(open_or_fail().load_downloads().value().size(), static_cast<std::size_t>(kItems)) << "a whole file loses nothing";
  const auto whole = std::ranges::find(recovered->tables, std::string("downloads"), &TableRecovery::table);
  ASSERT_NE(whole, recovered->tables.end());
  EXPECT_FALSE(whole->pages_lost);
}

}  // namespace
}  // namespace nuvex::core::store
