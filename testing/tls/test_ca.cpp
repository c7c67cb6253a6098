/*
 * Makes a throwaway certificate authority with OpenSSL and writes its certificate, a server
 * certificate and the server's key as PEM files into a temporary folder. The CA certificate has to
 * come first, because the server certificate takes its issuer name, key identifier and signature
 * from it. The CA's private key is never written and is freed when create() returns, so nothing
 * more can be signed by that CA later. shared() keeps one result for the whole process.
 */
#include "testing/tls/test_ca.hpp"

#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

namespace nuvex::testing::tls {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Reports the oldest entry of the thread's OpenSSL error queue, then empties the queue so that a
// later failure does not show a stale reason.
std::string openssl_error(std::string_view what) {
  std::string text(what);
  if (unsigned long code = ERR_get_error(); code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

Key make_key() { return Key(EVP_EC_gen("P-256")); }

bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The values "hash" and "keyid:always" are computed from the subject and issuer certificates
  // given here.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so the extension is still owned here and freed on success and
  // failure alike.
  X509_EXTENSION_free(ext);
  return ok;
}

// A null issuer makes the certificate self-signed, in which case issuer_key must belong to key.
// Returns null when an extension or the signature fails.
Cert make_cert(EVP_PKEY* key, const char* common_name, long serial, X509* issuer, EVP_PKEY* issuer_key, bool is_ca) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting an hour in the past tolerates small clock differences.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  // The key must be set before the extensions, since the subject key identifier is a hash of it.
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vandu tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  bool ok = true;
  if (is_ca) {
    ok = add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
         add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    ok = add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
         add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
         add_extension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") &&
         add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  if (!ok) return nullptr;
  // Signing comes last because the signature covers all the fields set above. The call returns the
  // signature's size, and 0 on failure.
  if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

// Writes the certificate if there is one, otherwise the private key, unencrypted.
bool write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = cert != nullptr ? PEM_write_X509(file, cert) == 1
                            : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose stands first so that the file is closed even after a failed write. Buffered data may
  // fail only at this point, so its result counts too.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

// The paths are built from the member dir_, not from the moved-from parameter, so dir_ must stay
// declared before them.
TestCa::TestCa(fixtures::TempDir dir)
    : dir_(std::move(dir)),
      ca_cert_(dir_ / "ca.pem"),
      server_cert_(dir_ / "server.pem"),
      server_key_(dir_ / "server.key") {}

std::expected<TestCa, std::string> TestCa::create() {
  auto dir = fixtures::TempDir::create("ca");
  if (!dir) return std::unexpected(dir.error());
  TestCa ca(std::move(*dir));

  Key ca_key = make_key();
  Key server_key = make_key();
  if (!ca_key || !server_key) return std::unexpected(openssl_error("cannot make the test keys"));
  Cert ca_cert = make_cert(ca_key.get(), "Vandu test CA", 1, nullptr, ca_key.get(), true);
  if (!ca_cert) return std::unexpected(openssl_error("cannot make the test CA certificate"));
  Cert server_cert = make_cert(server_key.get(), "localhost", 2, ca_cert.get(), ca_key.get(), false);
  if (!server_cert) return std::unexpected(openssl_error("cannot make the test server certificate"));

  if (!write_pem(ca.ca_cert_, ca_cert.get(), nullptr) || !write_pem(ca.server_cert_, server_cert.get(), nullptr) ||
      !write_pem(ca.server_key_, nullptr, server_key.get())) {
    return std::unexpected("cannot write the test certificates to " + ca.dir_.path().string());
  }
  return ca;
}

std::expected<const TestCa*, std::string> TestCa::shared() {
  static std::once_flag once;
  static std::optional<std::expected<TestCa, std::string>> made;
  // Concurrent first callers wait for the one that creates the CA. A failure is kept as well and
  // returned to later callers without another try.
  std::call_once(once, [] { made.emplace(create()); });
  if (!made->has_value()) return std::unexpected(made->error());
  return &**made;
}

}  // namespace nuvex::testing::tls
