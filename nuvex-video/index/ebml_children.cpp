/*
 * Decodes the ID and size field of EBML elements, and with that splits a complete master payload
 * into its direct children. The head reader also serves callers that hold only a prefix of a
 * stream, so it tells bytes that are not there yet from bytes that are wrong; the splitter treats
 * both as failure.
 */
#include <bit>

#include "nuvex-video/index/detail/big_endian.hpp"
#include "nuvex-video/index/detail/ebml_head.hpp"
#include "nuvex-video/index/media_index.hpp"

namespace nuvex::video::index {

namespace detail {

EbmlHead read_ebml_head(std::string_view bytes, std::uint64_t pos) {
  EbmlHead head;
  if (pos >= bytes.size()) {
    head.kind = EbmlHead::Kind::incomplete;
    return head;
  }
  const auto first = static_cast<std::uint8_t>(bytes[pos]);
  if (first < 0x10) return head;
  // The zero bits ahead of the first one bit give the field's length: 0x42 has one, so the ID
  // takes two bytes.
  const std::uint64_t id_length = static_cast<std::uint64_t>(std::countl_zero(first)) + 1;
  if (bytes.size() - pos <= id_length) {
    head.kind = EbmlHead::Kind::incomplete;
    return head;
  }
  const auto size_first = static_cast<std::uint8_t>(bytes[pos + id_length]);
  if (size_first == 0) return head;
  const std::uint64_t size_length = static_cast<std::uint64_t>(std::countl_zero(size_first)) + 1;
  if (bytes.size() - pos - id_length < size_length) {
    head.kind = EbmlHead::Kind::incomplete;
    return head;
  }
  head.id = static_cast<std::uint32_t>(big_endian(bytes, pos, id_length));
  const std::uint64_t raw = big_endian(bytes, pos + id_length, size_length);
  // Each size byte adds seven value bits: 0x81 has the mask 0x7F and gives size 1, while 0xFF
  // fills the mask and means unknown.
  const std::uint64_t value_mask = (std::uint64_t{1} << (7 * size_length)) - 1;
  head.size = raw & value_mask;
  head.unknown_size = head.size == value_mask;
  head.header = id_length + size_length;
  head.kind = EbmlHead::Kind::read;
  return head;
}

}  // namespace detail

std::optional<std::vector<EbmlChild>> ebml_children(std::string_view payload) {
  std::vector<EbmlChild> children;
  std::uint64_t pos = 0;
  while (pos < payload.size()) {
    const detail::EbmlHead head = detail::read_ebml_head(payload, pos);
    if (head.kind != detail::EbmlHead::Kind::read || head.unknown_size) return std::nullopt;
    const std::uint64_t body = pos + head.header;
    // The head was read in full, so `body` is at most the payload's size and the subtraction
    // cannot wrap.
    if (payload.size() - body < head.size) return std::nullopt;
    children.push_back(EbmlChild{head.id, payload.substr(body, head.size)});
    pos = body + head.size;
  }
  return children;
}

}  // namespace nuvex::video::index
