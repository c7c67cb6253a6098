/*
 * Gives the zip tests their archives and their view of local files. One half builds archives in
 * memory, field by field in the zip format's byte order, for directory sizes too large to keep as
 * fixtures. The other half opens a file, wraps its descriptor in a `FileSource` and runs the real
 * listing and entry reader over it. In both readers the `OpenFile` is declared before the source,
 * so the descriptor stays open as long as the source uses it.
 */
#include "support/zip_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "nuvex-engine/zipdir/entry_reader.hpp"
#include "nuvex-engine/zipdir/zip_format.hpp"

namespace nuvex::engine::zipdir::test {

namespace {

// Low byte first, as zip stores its numbers: 0x1234 is written as 34 12. `put32` builds on this,
// low half first, so 1,000 becomes E8 03 00 00.
void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Writes the 46 fixed bytes of a central header, then the name. The order and width of the fields
// are the format; one added or dropped would shift the rest and break the size
// `archive_with_directory_of` counts on.
std::string central_header(std::string_view name) {
  std::string h;
  put32(h, kCentralHeaderSignature);
  put16(h, 20);  // made by
  put16(h, 20);  // needed
  put16(h, 0);   // flags
  put16(h, 0);   // method
  put32(h, 0);   // time, date
  put32(h, 0);   // crc
  put32(h, 0);   // compressed
  put32(h, 0);   // uncompressed
  // The length field has 16 bits, so a name must stay under 65,536 bytes. The longest one built
  // here has 2,001.
  put16(h, static_cast<std::uint16_t>(name.size()));
  put16(h, 0);  // extra
  put16(h, 0);  // comment
  put16(h, 0);  // disk
  put16(h, 0);  // internal attributes
  put32(h, 0);  // external attributes
  put32(h, 0);  // local header offset
  h.append(name);
  return h;
}

}  // namespace

OpenFile::OpenFile(const std::filesystem::path& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing fixture throws, so the test fails with the path in its message instead of listing
  // nothing.
  if (fd_ < 0) throw std::runtime_error("cannot open " + path.string());
  struct stat st {};
  ::fstat(fd_, &st);
  size_ = static_cast<std::uint64_t>(st.st_size);
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::vector<ZipEntry>, ListError> list_file(const std::filesystem::path& path, ReadTally* tally) {
  OpenFile file(path);
  FileSource source(file.fd());
  return list_zip(source, file.size(), tally);
}

std::expected<std::vector<std::string>, std::string> read_all_entries(const std::filesystem::path& path) {
  OpenFile file(path);
  FileSource source(file.fd());
  auto entries = list_zip(source, file.size());
  if (!entries) return std::unexpected("listing failed");
  std::vector<std::string> contents;
  for (const ZipEntry& entry : *entries) {
    std::string data;
    // Appends instead of assigning, so an entry that arrives in several pieces ends up whole.
    auto read = read_entry(source, entry, [&](std::span<const std::byte> bytes) {
      data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return true;
    });
    if (!read) {
      // Only an `EntryError` has a text of its own here; other failures share one general message.
      if (auto* e = std::get_if<EntryError>(&read.error())) return std::unexpected(std::string(error_text(*e)));
      return std::unexpected("read failed");
    }
    contents.push_back(std::move(data));
  }
  return contents;
}

// For 2,500 bytes `count` is 2 and `rest` is 452: the first header takes 1,024 bytes and the last
// 1,476. The count goes into a 16-bit field; at 16 MiB it is 16,384.
std::string archive_with_directory_of(std::uint64_t directory_size) {
  const std::uint64_t header = 1024;
  const std::uint64_t count = directory_size / header;
  const std::uint64_t rest = directory_size % header;
  std::string out;
  out.reserve(static_cast<std::size_t>(directory_size + 22));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string name = "entry-" + std::to_string(i) + "-";
    // The name fills what the fixed header leaves, 978 bytes, and the last one also takes the
    // remainder, so the directory's size comes out exact.
    const std::uint64_t length = header - kCentralHeaderLength + (i + 1 == count ? rest : 0);
    // Pads with 'n'. The number in front keeps the names distinct.
    name.resize(static_cast<std::size_t>(length), 'n');
    out += central_header(name);
  }
  // The end record, 22 bytes: two disk numbers, the entry count on this disk and in total, the
  // directory's size, its offset of 0 and no comment.
  put32(out, kEndRecordSignature);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(count));
  put16(out, static_cast<std::uint16_t>(count));
  put32(out, static_cast<std::uint32_t>(directory_size));
  put32(out, 0);
  put16(out, 0);
  return out;
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace nuvex::engine::zipdir::test
