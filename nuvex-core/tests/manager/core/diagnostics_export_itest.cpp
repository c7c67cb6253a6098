/*
 * Exports the diagnostics archive from a running core and reads it back with Python's zipfile, so
 * the format is judged by an independent reader. The tests cover the order and form of the
 * entries, the masking of secrets and private paths, the file's permissions, and what happens with
 * a missing target folder or an archive already in place. They need python3 on the PATH.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/store/store.hpp"
#include "support/core_fixture.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core {
namespace {

using testing::CoreHome;

// What Python's zipfile module reads from an archive: each entry's name, date, method and bytes.
struct Entry {
  std::string name;
  std::string date;  // "1980-1-1-0-0-0"
  int method = -1;   // 8: deflate
  std::string content;
};

// Returns the entries in the order of the archive's directory. If Python cannot be run or fails to
// read the archive, the output is no valid JSON, so a test failure is recorded and the list is
// empty.
std::vector<Entry> read_archive(const std::filesystem::path& path) {
  const std::string script =
      "import sys, zipfile, json\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "print(json.dumps([[i.filename, '-'.join(map(str, i.date_time)), i.compress_type,"
      " z.read(i).decode('utf-8', 'replace')] for i in z.infolist()]))\n";
  // The script travels in an environment variable, which the child shell inherits, so its quotes
  // need no escaping. The path stands in single quotes and must not contain one itself.
  std::string command = "python3 -c \"$VANDU_ZIP_SCRIPT\" '" + path.string() + "'";
  setenv("VANDU_ZIP_SCRIPT", script.c_str(), 1);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  // A pipe that could not be opened ends the loop at once and leaves the output empty.
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) ::pclose(pipe);
  auto tree = json::parse(out);
  EXPECT_TRUE(tree.has_value()) << out;
  std::vector<Entry> entries;
  if (!tree || !tree->as_array()) return entries;
  for (const json::Value& row : *tree->as_array()) {
    // The positions follow the list built in the script: name, date, method, text. Bytes that are
    // not UTF-8 arrive as replacement characters.
    const json::Array& a = *row.as_array();
    entries.push_back({*a[0].as_string(), *a[1].as_string(), static_cast<int>(*a[2].as_u64()), *a[3].as_string()});
  }
  return entries;
}

// Gives null after a recorded failure, so callers assert on the result before using it.
std::shared_ptr<Core> started(const CoreOptions& options) {
  auto core = start_core(options);
  EXPECT_TRUE(core.has_value()) << core.error();
  return core ? *core : nullptr;
}

// The file name and folder are recognisable on purpose: the export test searches the items entry
// for them and must not find them.
store::DownloadItem item_at(std::string id, std::string url) {
  store::DownloadItem item;
  item.id = std::move(id);
  item.url = std::move(url);
  item.file_name = "secret-name.bin";
  item.save_dir = "/home/someone/private";
  item.category = "other";
  return item;
}

json::Value json_of(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

TEST(DiagnosticsExport, EntriesComeInOrderDeflatedAndDatedAtTheFormatsZero) {
  CoreHome home = CoreHome::make();
  {
    // Scoped so that this store is closed before the core opens the same database.
    store::Store store = home.open_store();
    // The three addresses cover the host field: a magnet link has none, the https one loses its
    // port 8443, and text that is no address gives none either. The third item is trashed and must
    // still be listed.
    ASSERT_TRUE(store.upsert_download(item_at("a", "magnet:?xt=urn:btih:abc")));
    ASSERT_TRUE(store.upsert_download(item_at("b", "https://files.example.test:8443/x.iso")));
    auto trashed = item_at("c", "not a url");
    trashed.trashed = true;
    ASSERT_TRUE(store.upsert_download(trashed));
  }
  auto core = started(home.options());
  ASSERT_TRUE(core);
  ASSERT_TRUE(core->update_settings(*json::parse(R"({"proxy":{"password":"pw"},"huggingFace":{"token":"hf_x"}})")));
  std::filesystem::path logs = home.data / "logs";
  // A folder inside the logs folder, to show that only files directly in it are exported.
  std::filesystem::create_directories(logs / "old");
  { std::ofstream(logs / "vandu.2026-12-17.log") << "one line\n"; }
  { std::ofstream(logs / "old" / "inner.log") << "left out\n"; }

  std::filesystem::path out = home.dir / "diag.zip";
  auto written = core->export_diagnostics(out);
  ASSERT_TRUE(written.has_value()) << written.error().chain();

  std::vector<Entry> entries = read_archive(out);
  std::vector<std::string> names;
  for (const Entry& e : entries) {
    names.push_back(e.name);
    // Every entry carries the earliest date a zip can hold, whatever the clock or the log file's
    // own time says.
    EXPECT_EQ(e.date, "1980-1-1-0-0-0") << e.name;
    EXPECT_EQ(e.method, 8) << e.name;
  }
  // An assertion and not an expectation, because the entries are read by index from here on.
  ASSERT_EQ(names, (std::vector<std::string>{"settings.json", "items.json", "system.json", "logs/vandu.2026-12-17.log"}));
  EXPECT_EQ(entries[3].content, "one line\n");

  json::Value settings = json_of(entries[0].content);
  // The password is blanked, while a token that is set becomes "(set)", which tells a reader that
  // one exists without showing it.
  EXPECT_EQ(*settings.find("proxy")->find("password"), json::Value(""));
  EXPECT_EQ(*settings.find("huggingFace")->find("token"), json::Value("(set)"));
  // The masking must touch only the exported copy; the core goes on using the real password.
  EXPECT_EQ(core->settings().proxy.password, "pw");

  EXPECT_EQ(entries[1].content.find("secret-name"), std::string::npos);
  EXPECT_EQ(entries[1].content.find("private"), std::string::npos);
  json::Value items = json_of(entries[1].content);
  ASSERT_EQ(items.as_array()->size(), 3U);
  EXPECT_EQ(*items.as_array()->at(0).find("host"), json::Value());
  EXPECT_EQ(*items.as_array()->at(1).find("host"), json::Value("files.example.test"));
  EXPECT_EQ(*items.as_array()->at(2).find("host"), json::Value());
  EXPECT_TRUE(entries[1].content.starts_with("[\n  {\n    \"downloaded\": 0,\n    \"error\": null,\n    \"host\""))
      << entries[1].content;  // keys sorted, two spaces

  EXPECT_TRUE(entries[2].content.starts_with("{\n  \"arch\": ")) << entries[2].content;
  json::Value system = json_of(entries[2].content);
  EXPECT_EQ(*system.find("ipcPort"), json::Value());
  EXPECT_EQ(*system.find("os"), json::Value("linux"));
  // The version is written out here, so this line has to change along with the product's version.
  EXPECT_EQ(*system.find("version"), json::Value("1.0.9"));
  EXPECT_FALSE(system.find("arch")->as_string()->empty());

  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  // The mask drops the file type bits; what remains lets the owner read and write and gives nobody
  // else access.
  EXPECT_EQ(st.st_mode & 0777, 0600U);
}

TEST(DiagnosticsExport, AnEmptyTokenStaysEmptyAndNoLogsFolderGivesThreeEntries) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  // Removed only after the start, in case starting the core creates the folder.
  std::filesystem::remove_all(home.data / "logs");
  std::filesystem::path out = home.dir / "diag.zip";
  ASSERT_TRUE(core->export_diagnostics(out).has_value());
  std::vector<Entry> entries = read_archive(out);
  ASSERT_EQ(entries.size(), 3U);
  // An empty token stays distinguishable from one that is set.
  EXPECT_EQ(*json_of(entries[0].content).find("huggingFace")->find("token"), json::Value(""));
}

TEST(DiagnosticsExport, APathInAMissingFolderFailsWithTheSystemsMessageAndCreatesNothing) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  std::filesystem::path out = home.dir / "missing" / "diag.zip";
  auto written = core->export_diagnostics(out);
  ASSERT_FALSE(written.has_value());
  // The message is the plain system text for ENOENT, with nothing added to it.
  EXPECT_EQ(written.error().message, std::generic_category().message(ENOENT));
  EXPECT_FALSE(std::filesystem::exists(home.dir / "missing"));
}

TEST(DiagnosticsExport, AnEarlierArchiveIsReplacedWhole) {
  CoreHome home = CoreHome::make();
  auto core = started(home.options());
  ASSERT_TRUE(core);
  std::filesystem::path out = home.dir / "diag.zip";
  { std::ofstream(out) << std::string(100000, 'x'); }
  // A zip reader looks for the archive's directory near the end of the file, so any of the 100,000
  // old bytes left behind the new content could hide it and fail the read below.
  ASSERT_TRUE(core->export_diagnostics(out).has_value());
  EXPECT_EQ(read_archive(out).size(), 3U);
}

}  // namespace
}  // namespace nuvex::core::manager::core
