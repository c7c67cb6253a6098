/*
 * Exports a diagnostics archive through the command and reads it back with Python's zipfile, so
 * the archive is checked by a reader other than the program's own code. The test first stores a
 * proxy password, then removes the logs folder, then exports.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/calls.hpp"
#include "support/core_app.hpp"

namespace nuvex::app::commands {
namespace {

using testing::call;
using testing::CoreApp;
using testing::json_of;

// The entry names of an archive and the proxy password of its "settings.json", as Python's
// zipfile module reads them: one name a line, then the password.
std::string archive_facts(const std::filesystem::path& zip) {
  // The script travels in an environment variable, so its quotes and line breaks need no shell
  // escaping. The archive path is put in single quotes and must not contain one.
  setenv("VANDU_ZIP_SCRIPT",
         "import sys, zipfile, json\n"
         "z = zipfile.ZipFile(sys.argv[1])\n"
         "for n in z.namelist(): print(n)\n"
         "print('password=' + json.loads(z.read('settings.json'))['proxy']['password'])\n",
         1);
  std::string command = "python3 -c \"$VANDU_ZIP_SCRIPT\" '" + zip.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[1024];
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pipe) ::pclose(pipe);
  return out;
}

TEST(ExportDiagnosticsCommand, WithoutLogsTheArchiveHoldsThreeEntriesAndNoPassword) {
  CoreApp c = CoreApp::make();
  call(c.app, "update_settings", R"({"patch":{"proxy":{"password":"pw"}}})");
  std::filesystem::remove_all(c.data() / "logs");
  std::filesystem::path zip = c.dir.path() / "nuvex-diagnostics.zip";
  EXPECT_EQ(json_of(call(c.app, "export_diagnostics", "{\"path\":\"" + zip.string() + "\"}")), "null");
  EXPECT_EQ(archive_facts(zip), "settings.json\nitems.json\nsystem.json\npassword=\n");
  // The password is blank in the archive only: exporting must leave the Core's own settings as
  // they were.
  EXPECT_EQ(c.core->settings().proxy.password, "pw");
}

}  // namespace
}  // namespace nuvex::app::commands
