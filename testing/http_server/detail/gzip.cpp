/*
 * Compresses a whole byte string in memory to a gzip member with a single zlib deflate call.
 */
#include "testing/http_server/detail/gzip.hpp"

#include <zlib.h>

#include <cstring>

namespace nuvex::testing::http_server::detail {

std::string gzip_compress(std::string_view bytes) {
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  // 15 window bits plus 16 asks zlib for a gzip header and trailer.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  // The output is sized for the worst case up front, so one Z_FINISH call can complete without a
  // loop to grow it; the excess is trimmed afterwards.
  out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace nuvex::testing::http_server::detail
