/*
 * Writes ZIP archives into a string, field by field, with put16 and put32 laying down the numbers.
 * Each entry's local header and payload go into one buffer and its central record into a second;
 * the two are joined only after the last entry, so a position in the first buffer is also the
 * position in the archive. A separate generator makes repeatable text for entries to hold.
 */
#include "support/raw_zip.hpp"

#include <zlib.h>

#include <random>

namespace nuvex::core::manager::peek::test {

namespace {

// Low byte first, as ZIP stores its numbers: 0x5821 is written as 21 58. Bits above the sixteenth
// are dropped.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFFU));
  out.push_back(static_cast<char>((v >> 8U) & 0xFFU));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFFU);
  put16(out, v >> 16U);
}

std::string deflated(const std::string& data) {
  z_stream z{};
  // Negative window bits give a raw deflate stream without zlib's header and checksum, which is
  // the form a ZIP entry holds.
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives an upper limit for the output, so one deflate call with Z_FINISH can end
  // the stream.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string raw_zip(const std::vector<RawEntry>& entries) {
  std::string body;
  std::string directory;
  for (const RawEntry& e : entries) {
    const std::string payload = e.method == 8 ? deflated(e.data) : e.data;
    const std::uint32_t crc = e.crc.value_or(
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()))));
    // Read before the header is appended, so it is where this entry's local header starts.
    const auto offset = static_cast<std::uint32_t>(body.size());
    auto common = [&](std::string& out) {
      put16(out, 20);  // version needed
      put16(out, e.flags);
      put16(out, e.method);
      put16(out, 0);  // time
      put16(out, 0x5821);  // date
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(payload.size()));
      put32(out, static_cast<std::uint32_t>(e.data.size()));
      put16(out, static_cast<std::uint32_t>(e.name.size()));
      put16(out, 0);  // extra length
    };
    put32(body, 0x04034b50);
    common(body);
    body += e.name;
    body += payload;
    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by
    common(directory);
    put16(directory, 0);  // comment length
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += e.name;
  }
  std::string out = body + directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, static_cast<std::uint32_t>(body.size()));
  put16(out, 0);
  return out;
}

std::string compressible_bytes(std::size_t size, unsigned seed) {
  static constexpr const char* kWords[] = {"archive ", "entry ", "range ", "server ", "folder ", "file ", "peek "};
  // The standard fixes mt19937's sequence; a plain remainder avoids distributions, whose results
  // differ between libraries.
  std::mt19937 random(seed);
  std::string out;
  out.reserve(size + 16);
  while (out.size() < size) out += kWords[random() % 7];
  out.resize(size);
  return out;
}

}  // namespace nuvex::core::manager::peek::test
