/*
 * Seals short secrets into marked base64 text with libsodium's secretbox and opens them again.
 * `open` must come first: it starts libsodium, makes sure the folder and key file exist, and loads
 * the key that `protect` and `unprotect` then share unchanged. Values sealed under one key file
 * can be opened only with that same key, so losing the file loses the values.
 */
#include "nuvex-base/platform/data_protection.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/folders.hpp"

namespace nuvex::platform {
namespace {

// Stored values are recognised by this prefix alone. If it changes, values already sealed no
// longer match and `unprotect` hands their sealed text back as if it were plain.
constexpr std::string_view kMarker = "vandu-protected:1:";

std::string errno_text(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

std::expected<void, std::string> read_exact(const std::filesystem::path& path, std::array<unsigned char, 32>& key) {
  // With O_NOFOLLOW the open fails if the key file's own name is a symbolic link.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::unexpected(errno_text("cannot open key file", path));
  std::size_t got = 0;
  // A read may deliver fewer bytes than asked, say 20 and then 12, so the loop continues at the
  // offset reached. An interrupted call is retried; end of file or another error ends the loop.
  while (got < key.size()) {
    ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != key.size()) return std::unexpected("key file " + path.string() + " is not 32 bytes long");
  return {};
}

// Writes a new random key next to the final name and links it into place, so a concurrent
// first use by another process either wins or reads the winner's complete key.
std::expected<void, std::string> create_key(const std::filesystem::path& path) {
  std::array<unsigned char, 32> key{};
  randombytes_buf(key.data(), key.size());
  auto temp = path;
  temp += ".new." + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(errno_text("cannot create key file", temp));
  // The bytes are flushed before the link below, so the final name is not given to a key still
  // waiting to reach the disk.
  bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  sodium_memzero(key.data(), key.size());
  if (!ok) {
    ::unlink(temp.c_str());
    return std::unexpected(errno_text("cannot write key file", temp));
  }
  // Unlike a rename, a link never replaces an existing file. If another process got there first,
  // its key stays and this one is dropped.
  int linked = ::link(temp.c_str(), path.c_str());
  // Saved here because the unlink that follows may overwrite errno.
  int link_errno = errno;
  ::unlink(temp.c_str());
  if (linked != 0 && link_errno != EEXIST) {
    errno = link_errno;
    return std::unexpected(errno_text("cannot create key file", path));
  }
  return {};
}

}  // namespace

bool DataProtection::is_protected(std::string_view text) { return text.starts_with(kMarker); }

std::expected<KeyFileProtection, std::string> KeyFileProtection::open(const std::filesystem::path& folder) {
  // A repeated start returns 1, which is fine; only a negative result is a failure.
  if (sodium_init() < 0) return std::unexpected("cannot start libsodium");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("cannot create key folder " + folder.string() + ": " + ec.message());
  ::chmod(folder.c_str(), 0700);
  auto path = folder / kKeyFileName;
  if (::access(path.c_str(), F_OK) != 0) {
    if (auto made = create_key(path); !made) return std::unexpected(made.error());
  }
  std::array<unsigned char, 32> key{};
  // The key is read back even right after `create_key`, because the file may hold the key of
  // another process that won the race.
  if (auto read = read_exact(path, key); !read) return std::unexpected(read.error());
  return KeyFileProtection(key);
}

std::expected<std::string, std::string> KeyFileProtection::protect(std::string_view plain) const {
  // The layout is nonce (24 bytes), authentication tag (16), then ciphertext as long as the plain
  // text. Five plain bytes make 45 sealed bytes, which is 60 base64 characters after the marker.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  unsigned char* nonce = sealed.data();
  // Each value needs its own nonce, since reusing one under the same key would expose relations
  // between the plain texts.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  if (crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                            reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                            key_.data()) != 0) {
    return std::unexpected("cannot protect value");
  }
  std::string out(kMarker);
  // The encoded length includes a closing NUL, 61 for those 60 characters; the resize below cuts
  // it off.
  std::string b64(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  b64.resize(std::strlen(b64.c_str()));
  out += b64;
  return out;
}

std::string KeyFileProtection::unprotect(std::string_view text) const {
  if (!is_protected(text)) return std::string(text);
  std::string_view b64 = text.substr(kMarker.size());
  if (b64.empty()) return {};  // the marker alone: nothing sealed (and no bytes to decode from)
  // Decoded base64 is never longer than its text, so this size is enough.
  std::vector<unsigned char> sealed(b64.size());
  std::size_t len = 0;
  // Passing no end pointer makes libsodium reject text with trailing characters it cannot decode.
  // The length check must precede the subtraction below: 30 decoded bytes minus 40 would wrap to a
  // huge size.
  if (sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return {};
  }
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified here, so altered bytes or another key give "". A sealed empty string also
  // gives "", so callers cannot tell the two apart.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 sealed.data() + crypto_secretbox_NONCEBYTES, len - crypto_secretbox_NONCEBYTES,
                                 sealed.data(), key_.data()) != 0) {
    return {};
  }
  return plain;
}

std::filesystem::path protection_key_folder(const Environment& env) { return state_home(env) / kAppFolderName; }

}  // namespace nuvex::platform
