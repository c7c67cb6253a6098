// Feeds arbitrary bytes to the reader of the yt-dlp install record. Whatever reads must write as
// the file's text and read back to the same record; a text that fails must fail the same way
// again (the reader keeps no state).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nuvex-video/tools/install_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nuvex::video::tools;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = install_record_from_text(text);
  if (!record) {
    auto again = install_record_from_text(text);
    if (again || again.error().message() != record.error().message()) std::abort();
    return 0;
  }
  auto back = install_record_from_text(install_record_text(*record));
  if (!back || !(*back == *record)) std::abort();
  return 0;
}
