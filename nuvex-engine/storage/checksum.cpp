/*
 * Streams a file through OpenSSL's EVP digest interface and renders the result as text.
 * file_digest picks the algorithm, feeds each chunk it reads into one context and passes the final
 * bytes to hex_lower. normalize_checksum brings an expected text into the same lower-case form;
 * the comparison itself is left to the caller.
 */
#include "nuvex-engine/storage/checksum.hpp"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

#include "nuvex-engine/storage/detail/posix_fs.hpp"

namespace nuvex::engine::storage {
namespace {

constexpr std::size_t buffer_size = 1024 * 1024;

const EVP_MD* digest_of(records::ChecksumAlgo algo) {
  switch (algo) {
    case records::ChecksumAlgo::Md5:
      return EVP_md5();
    case records::ChecksumAlgo::Sha1:
      return EVP_sha1();
    case records::ChecksumAlgo::Sha256:
      return EVP_sha256();
  }
  // Reached only for a value outside the enumerators; file_digest turns the null into
  // not_supported.
  return nullptr;
}

// Lets unique_ptr free the context on every return path of file_digest.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::error_code hash_failure() { return std::make_error_code(std::errc::not_supported); }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string hex_lower(std::span<const std::byte> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::byte b : bytes) {
    const auto v = static_cast<unsigned>(b);
    // Byte 0xaf is 175: 175 >> 4 is 10, giving 'a', and 175 & 15 is 15, giving 'f'.
    text.push_back(digits[v >> 4]);
    text.push_back(digits[v & 0x0f]);
  }
  return text;
}

std::string normalize_checksum(std::string_view expected) {
  while (!expected.empty() && is_space(expected.front())) {
    expected.remove_prefix(1);
  }
  while (!expected.empty() && is_space(expected.back())) {
    expected.remove_suffix(1);
  }
  std::string text(expected);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

std::expected<std::string, std::error_code> file_digest(const std::filesystem::path& path,
                                                        records::ChecksumAlgo algo) {
  auto file = detail::open_file(path, O_RDONLY);
  if (!file) {
    return std::unexpected(file.error());
  }
  const EVP_MD* md = digest_of(algo);
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (md == nullptr || !ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) {
    return std::unexpected(hash_failure());
  }
  std::vector<unsigned char> buffer(buffer_size);
  for (;;) {
    // A read may return fewer bytes than asked for, so only the first n are hashed; 0 marks the
    // end of the file.
    const ssize_t n = ::read(file->fd(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(detail::last_error());
    }
    if (n == 0) {
      break;
    }
    if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) {
      return std::unexpected(hash_failure());
    }
  }
  // Sized for the largest digest; length tells how much is filled, such as 32 bytes for SHA-256,
  // which become 64 characters.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &length) != 1) {
    return std::unexpected(hash_failure());
  }
  return hex_lower(std::as_bytes(std::span(out, length)));
}

}  // namespace nuvex::engine::storage
