/*
 * Checks the relay's key agreement, key derivation, Base64 and sealing functions against known
 * answers and against each other. The hkdf, labels, pairings and sealed tests take their inputs
 * from wire_vectors(), where bytes are stored as hex or Base64 text, so hex(), from_hex() and
 * b64() convert at the edges. The pairings test walks the chain in order: scalars to public keys,
 * keys to the shared secret, secret and nonces to the pair key, and pair key to pairing id and
 * control key. The other tests build their inputs in place to cover refusals, lengths and wiping.
 */
#include <gtest/gtest.h>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-engine/relay/wire/canonical_base64.hpp"
#include "nuvex-engine/relay/wire/digests.hpp"
#include "nuvex-engine/relay/wire/key_agreement.hpp"
#include "nuvex-engine/relay/wire/key_schedule.hpp"
#include "nuvex-engine/relay/wire/labels.hpp"
#include "nuvex-engine/relay/wire/sealed_message.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "support/wire_vectors.hpp"

namespace nuvex::engine::relay::wire {
namespace {

using test::from_hex;
using test::text_at;
using test::wire_vectors;

// Digests and keys are compared as lower-case hex so that a failure prints readable text. The
// vectors have to be in lower case too.
std::string hex(std::string_view bytes) { return storage::hex_lower(std::as_bytes(std::span(bytes.data(), bytes.size()))); }

// The member must hold canonical Base64, because the result is dereferenced without a test.
std::string b64(const json::Value& object, std::string_view key) { return *from_canonical_base64(text_at(object, key)); }

// The name must be a top-level member holding an array; both pointers are followed unchecked.
const json::Array& cases(std::string_view name) { return *wire_vectors().find(name)->as_array(); }

TEST(WireHkdf, GivesTheFirstBlockOfTheRfcTestCase) {
  for (const json::Value& c : cases("hkdf")) {
    // SHA-256 gives blocks of 32 bytes, so the result ends with the first expand round, and okm in
    // the vectors has to be that first block alone, 64 hex digits.
    const SecretBytes okm = hkdf_sha256_32(from_hex(text_at(c, "ikm")), from_hex(text_at(c, "salt")), from_hex(text_at(c, "info")));
    EXPECT_EQ(hex(okm.view()), text_at(c, "okm")) << text_at(c, "name");
  }
}

TEST(WireHmac, PartsAreConcatenatedWithNothingBetween) {
  // RFC 4231 test case 2 ("what do ya want for nothing?" under "Jefe"), split anywhere.
  const std::string expected = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
  EXPECT_EQ(hex(hmac_sha256_parts("Jefe", {"what do ya want for nothing?"}).view()), expected);
  // The empty part must add nothing. A separator or a length prefix between parts would change the
  // digest.
  EXPECT_EQ(hex(hmac_sha256_parts("Jefe", {"what do ", "", "ya want for nothing?"}).view()), expected);
  // The parts "a" and "bc" must hash as the single message "abc".
  EXPECT_EQ(hex(sha256_parts({"a", "bc"})), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // No parts at all hash as the empty message and are not an error.
  EXPECT_EQ(hex(sha256_parts({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(WireLabels, MatchThePhonesCopy) {
  const json::Value& labels = *wire_vectors().find("labels");
  EXPECT_EQ(text_at(labels, "pairKey"), kPairKeyLabel);
  EXPECT_EQ(text_at(labels, "code"), kCodeLabel);
  EXPECT_EQ(text_at(labels, "pairingId"), kPairingIdLabel);
  EXPECT_EQ(text_at(labels, "controlSalt"), kControlSaltLabel);
  EXPECT_EQ(text_at(labels, "controlInfo"), kControlInfoLabel);
}

TEST(WireKeySchedule, KnownKeysAndNoncesGiveTheKnownAnswers) {
  for (const json::Value& c : cases("pairings")) {
    SCOPED_TRACE(text_at(c, "name"));
    // Fixed scalars are used in place of generate(), so that the public keys and what is derived
    // from them can be compared with stored answers.
    auto computer = EphemeralKey::from_scalar(from_hex(text_at(c, "computerScalar")));
    auto phone = EphemeralKey::from_scalar(from_hex(text_at(c, "phoneScalar")));
    ASSERT_TRUE(computer && phone);
    const std::string computer_key = *computer->public_key();
    ASSERT_EQ(computer_key, b64(c, "computerPublicKey"));
    ASSERT_EQ(*phone->public_key(), b64(c, "phonePublicKey"));
    auto secret = agree_phone_key(*computer, b64(c, "phonePublicKey"));
    ASSERT_TRUE(secret) << secret.error();
    EXPECT_EQ(hex(secret->view()), text_at(c, "sharedSecret"));
    // The agreement is symmetric: the phone's side gives the same secret.
    EXPECT_EQ(agree_phone_key(*phone, computer_key)->view(), secret->view());
    const std::string computer_nonce = b64(c, "computerNonce");
    const std::string phone_nonce = b64(c, "phoneNonce");
    // Keys and nonces go in computer first, then phone, the same order that pairing_code() takes
    // below.
    const SecretBytes pair_key = derive_pair_key(*secret, computer_key, b64(c, "phonePublicKey"), computer_nonce, phone_nonce);
    EXPECT_EQ(hex(pair_key.view()), text_at(c, "pairKey"));
    // The code is worked out from the public keys and nonces alone; neither the shared secret nor
    // the pair key goes in.
    const std::string code = pairing_code(computer_key, b64(c, "phonePublicKey"), computer_nonce, phone_nonce);
    EXPECT_EQ(code, text_at(c, "code"));
    EXPECT_EQ(code.size(), 6u);
    EXPECT_EQ(pairing_id(pair_key), text_at(c, "pairingId"));
    EXPECT_EQ(hex(control_key(pair_key.view()).view()), text_at(c, "controlKey"));
  }
  // One of the cases keeps the leading zero of a code below 100000.
  EXPECT_TRUE(std::ranges::any_of(cases("pairings"), [](const json::Value& c) { return text_at(c, "code").starts_with('0'); }));
}

TEST(WireKeyAgreement, RefusesKeysOfAnotherFormBeforeReadingThem) {
  auto key = EphemeralKey::generate();
  ASSERT_TRUE(key);
  const std::string good = *key->public_key();
  ASSERT_EQ(good.size(), kPublicKeySize);
  std::string bad_header = good;
  // Index 25 is the last of the 26 header bytes. The 65 bytes after it are the point: the form
  // byte at 26, X at 27 to 58 and Y at 59 to 90, which makes 91.
  bad_header[25] = '\x01';
  std::string off_curve = good;
  off_curve[90] = static_cast<char>(off_curve[90] ^ 1);  // Y no longer on the curve
  std::string compressed = good;
  // 0x02 marks a compressed point. Length and header are still right, so this key passes the form
  // check and is refused by the agreement itself.
  compressed[26] = '\x02';
  // A wrong length or header gives kUnexpectedPhoneKey. A key of the right form whose point cannot
  // be used gives kKeyAgreementFailed, so the error tells how far the key got.
  const struct {
    const char* name;
    std::string key;
    std::string_view error;
  } refusals[] = {
      {"no bytes", "", kUnexpectedPhoneKey},
      {"90 bytes", good.substr(0, 90), kUnexpectedPhoneKey},
      {"92 bytes", good + "x", kUnexpectedPhoneKey},
      {"another header", bad_header, kUnexpectedPhoneKey},
      {"a point off the curve", off_curve, kKeyAgreementFailed},
      {"a point not in uncompressed form", compressed, kKeyAgreementFailed},
  };
  for (const auto& r : refusals) {
    auto agreed = agree_phone_key(*key, r.key);
    ASSERT_FALSE(agreed) << r.name;
    EXPECT_EQ(agreed.error(), r.error) << r.name;
  }
}

// QQ== and QR== both carry the byte 'A'. Q stands for 16 and R for 17, so R leaves a 1 among the
// four bits after the byte. Accepting just the form with zero bits there leaves one spelling for
// each byte string.
TEST(WireBase64, OnlyCanonicalTextDecodes) {
  const struct {
    std::string_view text;
    // An empty optional means the text must be refused. The first row holds an empty string
    // instead: no text decodes to no bytes.
    std::optional<std::string_view> bytes;
  } cases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"+/+/", "\xfb\xff\xbf"},
      {"QR==", std::nullopt},     // bits set past the last byte
      {"QUJ=", std::nullopt},
      {"QQ", std::nullopt},       // padding missing
      {"QQ=", std::nullopt},
      {"QQ===", std::nullopt},    // padding too long
      {"QUJD\n", std::nullopt},   // a line break
      {" QUJD", std::nullopt},
      {"QQ==QQ==", std::nullopt}, // something after the padding
      {"-_-_", std::nullopt},     // the URL alphabet
      {"Q===", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = from_canonical_base64(c.text);
    EXPECT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
    // A row whose two sides disagree is already reported above; the guard keeps it from
    // dereferencing an empty optional.
    if (decoded && c.bytes) {
      EXPECT_EQ(*decoded, *c.bytes) << c.text;
    }
  }
  EXPECT_EQ(to_base64("ABC"), "QUJD");
  EXPECT_EQ(to_base64("A"), "QQ==");
  EXPECT_EQ(to_base64(""), "");
}

TEST(WireSealed, KnownNoncesGiveTheKnownTextsAndOpenBack) {
  for (const json::Value& c : cases("sealed")) {
    SCOPED_TRACE(text_at(c, "name"));
    const std::string key = from_hex(text_at(c, "controlKey"));
    const std::string ad = text_at(c, "associatedData");
    const std::string plaintext = text_at(c, "plaintext");
    // The nonce is handed in here but not to open_sealed(), because it is part of the sealed text.
    EXPECT_EQ(seal_with_nonce(key, from_hex(text_at(c, "nonce")), ad, plaintext), text_at(c, "sealed"));
    auto opened = open_sealed(key, ad, text_at(c, "sealed"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->view(), plaintext);
    // The plaintext is compact JSON with byte-ordered keys, as our writer makes it.
    EXPECT_EQ(json::to_text(*json::parse(plaintext)), plaintext);
  }
}

TEST(WireSealed, OpensOnlyWhatItsKeyAndAssociatedDataSealed) {
  const std::string key(32, 'k');
  const std::string sealed = seal_message(key, "phone|pc|status", R"({"seq":1})");
  // Opening succeeds first with the right key and data, so each refusal below can be put down to
  // what its row changes.
  ASSERT_EQ(open_sealed(key, "phone|pc|status", sealed)->view(), R"({"seq":1})");
  std::string flipped = *from_canonical_base64(sealed);
  // The sealed bytes number 37 here, 28 for nonce and tag and 9 for the plaintext. One flipped bit
  // among them must be enough for a refusal.
  flipped[14] = static_cast<char>(flipped[14] ^ 1);
  const std::string empty_sealed = seal_message(key, "ad", "");
  // The row of 27 bytes is one short of nonce and tag, so it cannot hold even an empty message.
  const struct {
    const char* name;
    std::string key;
    std::string ad;
    std::string text;
  } refusals[] = {
      {"the devices the other way round", key, "pc|phone|status", sealed},
      {"the coordination's data", key, "phone|pc|coord", sealed},
      {"another key", std::string(32, 'j'), "phone|pc|status", sealed},
      {"a key of 31 bytes", std::string(31, 'k'), "phone|pc|status", sealed},
      {"a changed byte", key, "phone|pc|status", to_base64(flipped)},
      {"not Base64", key, "phone|pc|status", sealed + "!"},
      {"27 bytes", key, "phone|pc|status", to_base64(std::string(27, 'x'))},
      {"empty", key, "phone|pc|status", ""},
  };
  for (const auto& r : refusals) EXPECT_FALSE(open_sealed(r.key, r.ad, r.text)) << r.name;
  // An empty plaintext seals to nonce and tag alone, 28 bytes, and opens.
  EXPECT_EQ(from_canonical_base64(empty_sealed)->size(), 28u);
  EXPECT_EQ(open_sealed(key, "ad", empty_sealed)->view(), "");
  // Two seals of one text differ: each takes a fresh nonce.
  EXPECT_NE(seal_message(key, "ad", "x"), seal_message(key, "ad", "x"));
}

// Opening with a 31-byte key just yields no value, but sealing with one throws. A caller that
// seals must already hold a key of the right length.
TEST(WireSealed, AKeyOfAnotherLengthIsFatal) {
  EXPECT_THROW(seal_message(std::string(31, 'k'), "ad", "x"), std::logic_error);
}

// Emptiness is what the test observes, once after the move and once after wipe(). The new owner
// must still hold the 40 bytes unchanged in between.
TEST(WireSecretBytes, WipesItsBytesWhenMovedFromAndCleared) {
  SecretBytes secret(std::string(40, 's'));
  SecretBytes moved = std::move(secret);
  EXPECT_TRUE(secret.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(moved.view(), std::string(40, 's'));
  moved.wipe();
  EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace nuvex::engine::relay::wire
