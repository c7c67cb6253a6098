/*
 * Reads finished archives back in two ways: through libzip for the member list and data, and
 * straight from the leading bytes for the ZIP64 question. Both open the file anew on each call,
 * share no state and give a failure as text in std::expected.
 */
#include "testing/zip_read/zip_read.hpp"

#include <zip.h>

#include <fstream>
#include <memory>

namespace nuvex::testing::zip_read {

std::expected<std::vector<ZipMember>, std::string> zip_members(const std::filesystem::path& archive, bool with_data) {
  int code = 0;
  // ZIP_CHECKCONS adds libzip's consistency checks to the open, so an archive whose headers
  // disagree fails here. zip_discard closes the handle without writing anything back.
  std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code),
                                                   &zip_discard);
  if (!z) return std::unexpected("cannot open " + archive.string() + " (libzip error " + std::to_string(code) + ")");
  std::vector<ZipMember> members;
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) return std::unexpected(zip_strerror(z.get()));
    ZipMember m{st.name, st.size, st.comp_method, st.mtime, {}};
    if (with_data) {
      std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0),
                                                           &zip_fclose);
      if (!f) return std::unexpected(zip_strerror(z.get()));
      m.data.resize(st.size);
      // An empty member asks for 0 bytes and gets 0, so it passes; a read error gives -1 and ends
      // up here as well.
      if (zip_fread(f.get(), m.data.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
        return std::unexpected("short read of " + m.name);
      }
    }
    members.push_back(std::move(m));
  }
  return members;
}

std::expected<bool, std::string> first_entry_is_zip64(const std::filesystem::path& archive) {
  std::ifstream in(archive, std::ios::binary);
  unsigned char header[30];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::unexpected("no local header");
  if (header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4) return std::unexpected("not a local header");
  // Both lengths are little-endian: bytes 0x2C 0x01 give 44 + 256 = 300.
  const unsigned name_length = header[26] | (header[27] << 8);
  const unsigned extra_length = header[28] | (header[29] << 8);
  in.seekg(30 + name_length);
  std::string extra(extra_length, '\0');
  if (!in.read(extra.data(), extra_length)) return std::unexpected("short extra field");
  // Each block is a 2-byte id, a 2-byte size and then that many bytes. A first block of size 5
  // moves `at` from 0 to 9; fewer than 4 bytes left end the walk.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const unsigned id = static_cast<unsigned char>(extra[at]) | (static_cast<unsigned char>(extra[at + 1]) << 8);
    const unsigned size = static_cast<unsigned char>(extra[at + 2]) | (static_cast<unsigned char>(extra[at + 3]) << 8);
    if (id == 1) return true;
    at += 4 + size;
  }
  return false;
}

}  // namespace nuvex::testing::zip_read
