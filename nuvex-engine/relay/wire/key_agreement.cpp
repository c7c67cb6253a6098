/*
 * Makes P-256 keys, exports their public half and derives the secret shared with a phone.
 * `generate` and `from_scalar` both yield an `EphemeralKey`; its `public_key` is what the other
 * side needs, and `agree_phone_key` combines its private half with the key that side returns.
 * Failures come back as short texts instead of exceptions, and the OpenSSL objects held so far are
 * freed on those paths too.
 */
#include "nuvex-engine/relay/wire/key_agreement.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <array>

namespace nuvex::engine::relay::wire {
namespace {

// These 26 bytes and the 65-byte point behind them make up the 91 of `kPublicKeySize`. Comparing
// the prefix settles a key's format without parsing it.
constexpr std::array<unsigned char, 26> kHeader = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                                   0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                                   0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
// The number held here is a private scalar, so it is zeroed before its memory is released.
struct BnFree {
  void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
struct GroupFree {
  void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct PointFree {
  void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct ParamBldFree {
  void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamsFree {
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};

// The uncompressed public point of the scalar, or empty.
std::string public_point(const BIGNUM* scalar) {
  std::unique_ptr<EC_GROUP, GroupFree> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
  if (!group) return {};
  std::unique_ptr<EC_POINT, PointFree> point(EC_POINT_new(group.get()));
  // With the scalar in this position and no second point, OpenSSL multiplies the curve's
  // generator, which gives the public point.
  if (!point || EC_POINT_mul(group.get(), point.get(), scalar, nullptr, nullptr, nullptr) != 1) return {};
  std::string out(65, '\0');
  const std::size_t n = EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED,
                                           reinterpret_cast<unsigned char*>(out.data()), out.size(), nullptr);
  // An uncompressed point takes 1 + 32 + 32 = 65 bytes. The point at infinity encodes in a single
  // byte, so it ends up as the empty text that `from_scalar` rejects.
  return n == out.size() ? out : std::string();
}

}  // namespace

std::string_view public_key_header() { return {reinterpret_cast<const char*>(kHeader.data()), kHeader.size()}; }

// Defined here because the header only forward-declares the key type and does not include OpenSSL.
void EphemeralKey::Free::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

std::expected<EphemeralKey, std::string> EphemeralKey::generate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (key == nullptr) return std::unexpected("keygen");
  return EphemeralKey(key);
}

std::expected<EphemeralKey, std::string> EphemeralKey::from_scalar(std::string_view scalar) {
  // The size must be checked first, since the conversion below reads 32 bytes whatever the view
  // holds.
  if (scalar.size() != 32) return std::unexpected("keygen");
  std::unique_ptr<BIGNUM, BnFree> n(BN_bin2bn(reinterpret_cast<const unsigned char*>(scalar.data()), 32, nullptr));
  if (!n || BN_is_zero(n.get())) return std::unexpected("keygen");
  // The public point is imported along with the scalar, so that `public_key` has one to export.
  const std::string point = public_point(n.get());
  if (point.empty()) return std::unexpected("keygen");
  std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> build(OSSL_PARAM_BLD_new());
  if (!build || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1) {
    return std::unexpected("keygen");
  }
  // Until this call the builder only refers to `n` and `point`, so both must still be alive here.
  std::unique_ptr<OSSL_PARAM, ParamsFree> params(OSSL_PARAM_BLD_to_param(build.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    return std::unexpected("keygen");
  }
  return EphemeralKey(key);
}

std::expected<std::string, std::string> EphemeralKey::public_key() const {
  if (!key_) return std::unexpected("pubkey");
  // With a null output the encoder only reports the length, which is checked before a buffer of
  // that size is written.
  const int length = i2d_PUBKEY(key_.get(), nullptr);
  if (length != static_cast<int>(kPublicKeySize)) return std::unexpected("pubkey");
  std::string out(kPublicKeySize, '\0');
  // The encoder moves the pointer it is given past the bytes written, so it gets its own variable.
  auto* cursor = reinterpret_cast<unsigned char*>(out.data());
  if (i2d_PUBKEY(key_.get(), &cursor) != length || !out.starts_with(public_key_header())) {
    return std::unexpected("pubkey");
  }
  return out;
}

std::expected<SecretBytes, std::string> agree_phone_key(const EphemeralKey& key, std::string_view phone_public_key) {
  // Checked before parsing because the DER decoder by itself would also take other key types,
  // curves and point forms.
  if (phone_public_key.size() != kPublicKeySize || !phone_public_key.starts_with(public_key_header())) {
    return std::unexpected(std::string(kUnexpectedPhoneKey));
  }
  const auto* cursor = reinterpret_cast<const unsigned char*>(phone_public_key.data());
  Pkey peer(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(phone_public_key.size())));
  // The decoder leaves `cursor` behind the last byte it read; anywhere but at byte 91 means the
  // key did not fill its input.
  if (!peer || cursor != reinterpret_cast<const unsigned char*>(phone_public_key.data()) + kPublicKeySize) {
    return std::unexpected(std::string(kKeyAgreementFailed));
  }
  PkeyCtx ctx(EVP_PKEY_CTX_new(key.handle(), nullptr));
  std::size_t length = 0;
  // The derive call with a null buffer only asks for the size, which must be 32 to fit `secret`.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &length) != 1 || length != 32) {
    return std::unexpected(std::string(kKeyAgreementFailed));
  }
  unsigned char secret[32];
  if (EVP_PKEY_derive(ctx.get(), secret, &length) != 1 || length != sizeof secret) {
    cleanse(secret, sizeof secret);
    return std::unexpected(std::string(kKeyAgreementFailed));
  }
  // The stack copy of the secret is wiped on success as well as on failure, after `out` has been
  // filled from it.
  SecretBytes out(secret, sizeof secret);
  cleanse(secret, sizeof secret);
  return out;
}

}  // namespace nuvex::engine::relay::wire
