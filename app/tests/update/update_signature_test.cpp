/*
 * Signs a small package in a temporary folder with freshly made minisign keys and checks that the
 * verifier accepts or refuses it with the expected text. The signature tests turn each verdict
 * into a string, where "(passed)" stands for success, and most run a table of rows whose trace
 * names the row that fails. Tests that need a key pair are skipped when the minisign program is
 * missing. The trusted update key is state shared by the whole process, so the test that swaps it
 * puts the built-in key back. The last test covers which copies may update themselves.
 */
#include "app/update/update_signature.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "app/update/detail/built_in_key.hpp"
#include "app/update/install_kind.hpp"
#include "support/minisign_keys.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::update {
namespace {

using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using testing::base64_of;
using testing::MinisignKeys;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Folds success and failure into one string, so a failed assertion prints the actual error text
// and a single EXPECT_EQ covers both outcomes.
std::string error_of(const std::expected<void, std::string>& result) { return result ? "(passed)" : result.error(); }

// Holds the package twice, as a file and as a string: the keys sign the file while verify_with_key
// gets the string, so the two must stay equal. Members are initialised in order, so the folder
// exists before the file's path is built from it.
struct Signed {
  TempDir dir = TempDir::create("signed").value();
  std::string package = "the package's bytes\n";
  std::filesystem::path file = dir / "setup.run";
  Signed() { (void)write_text_file(file, package); }
};

// Expands to several statements, and GTEST_SKIP returns from the enclosing function, so this
// belongs directly in a test body and not under an if without braces. The key pair lives in the
// variable ending in _made; the given name is only a reference into it.
#define KEYS_OR_SKIP(var)                                            \
  auto var##_made = MinisignKeys::make();                            \
  if (!var##_made) GTEST_SKIP() << "the minisign program is missing"; \
  const MinisignKeys& var = *var##_made

TEST(UpdateSignature, APrehashedSignatureOfTheKeyPassesAndAnythingElseDoesNot) {
  KEYS_OR_SKIP(keys);
  KEYS_OR_SKIP(other);
  Signed s;
  const std::string good = keys.sign(s.file);
  EXPECT_EQ(error_of(verify_with_key(keys.public_key(), bytes_of(s.package), good, "setup.run")), "(passed)");

  // Reading the file must give the same verdict as the bytes in memory. A missing file is reported
  // as its path and the system's text, not as a wrong signature.
  EXPECT_EQ(error_of(verify_file_with_key(keys.public_key(), s.file, good, "setup.run")), "(passed)");
  EXPECT_EQ(error_of(verify_file_with_key(keys.public_key(), s.dir / "gone.run", good, "setup.run")),
            (s.dir / "gone.run").string() + ": " + std::strerror(ENOENT));

  std::string flipped = s.package;
  // Turns the space after "the" (0x20) into "!" (0x21). The length stays the same, so only the
  // hash can show the change.
  flipped[3] ^= 0x01;
  struct Case {
    const char* what;
    std::string key;
    std::string package;
    std::string signature;
  };
  // Each row spoils one thing and leaves the rest valid, and one text answers them all. The legacy
  // row fails for not being prehashed, the two rows with a foreign key for the key id, and the
  // flipped byte for the signature over the hash.
  const Case cases[] = {
      {"legacy", keys.public_key(), s.package, keys.sign(s.file, std::nullopt, true)},
      {"another key", keys.public_key(), s.package, other.sign(s.file)},
      {"a flipped byte", keys.public_key(), flipped, good},
      {"the built-in key", std::string(detail::built_in_update_key()), s.package, good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_of(verify_with_key(c.key, bytes_of(c.package), c.signature, "setup.run")), kSignatureInvalidText);
  }
}

// The faults lie in two layers. An error starting with "bad" is about the outer base64 or its
// UTF-8 text, while "public key: " and "signature: " introduce faults in the minisign lines
// inside.
TEST(UpdateSignature, EncodingFaultsAreNamedInOrder) {
  KEYS_OR_SKIP(keys);
  Signed s;
  const std::string text = keys.sign_text(s.file);
  // The search includes the line break, so "untrusted comment: " in the first line cannot match;
  // the + 1 steps over the break to the start of the third line.
  const std::size_t third = text.find("\ntrusted comment: ") + 1;
  std::string broken_third = text;
  broken_third.replace(third, 7, "TRUSTED");
  std::string unsupported = text;
  {
    // The second line's algorithm, "ED", made "Ex" with the lengths left whole.
    const std::size_t start = text.find('\n') + 1;
    const std::size_t end = text.find('\n', start);
    std::string head;
    // Room for the 74 bytes of the decoded line: 2 of algorithm, 8 of key id and 64 of signature.
    head.resize(80);
    std::size_t size = 0;
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(head.data()), head.size(), text.data() + start, end - start,
                                nullptr, &size, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    head.resize(size);
    // The line still decodes to 74 bytes, so the parser gets past its size check and reaches the
    // algorithm.
    head[1] = 'x';
    unsupported.replace(start, end - start, base64_of(head));
  }
  struct Case {
    const char* what;
    std::string key;
    std::string signature;
    std::string error;
  };
  // In the row with three lines, rfind starts at size - 2 to step over the final line break and
  // finds the one that closes the third line. The + 1 keeps that break, so just the fourth line,
  // the global signature, is gone.
  const Case cases[] = {
      {"a key not base64", "not base64!", keys.sign(s.file), "bad public key"},
      {"a key not a key file", base64_of("one line only"), keys.sign(s.file), "public key: Invalid encoding in minisign data"},
      {"a signature not base64", keys.public_key(), "%%%", "bad signature encoding"},
      {"a signature not UTF-8", keys.public_key(), base64_of("\xff\xfe"), "bad signature encoding"},
      {"a broken third line", keys.public_key(), base64_of(broken_third), "signature: Invalid encoding in minisign data"},
      {"three lines", keys.public_key(), base64_of(text.substr(0, text.rfind('\n', text.size() - 2) + 1)),
       "signature: Invalid encoding in minisign data"},
      {"another algorithm", keys.public_key(), base64_of(unsupported),
       "signature: This signature algorithm is not supported by this implementation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_of(verify_with_key(c.key, bytes_of(s.package), c.signature, "setup.run")), c.error);
  }
}

TEST(UpdateSignature, TheTrustedCommentMustHoldTheNameAsWritten) {
  KEYS_OR_SKIP(keys);
  Signed s;
  const std::string signature = keys.sign(s.file, "timestamp:1700000000\tfile:setup.run");
  // A part of the signed name is enough, so "up.run" passes against "setup.run". Letter case
  // counts, and a name longer than the signed one is refused.
  const std::pair<const char*, bool> rows[] = {{"setup.run", true}, {"up.run", true}, {"", true}, {"Setup.run", false},
                                               {"setup.run.x", false}};
  for (const auto& [name, passes] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of(verify_with_key(keys.public_key(), bytes_of(s.package), signature, name)),
              passes ? "(passed)" : std::string(kSignedNameMismatchText));
  }
}

TEST(UpdateSignature, SpacesLineBreaksAndCrlfLinesAreAccepted) {
  KEYS_OR_SKIP(keys);
  Signed s;
  const std::string text = keys.sign_text(s.file);
  std::string crlf;
  // The CR must also be dropped from the trusted comment when it is read, because the global
  // signature covers that comment's exact bytes.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& signature : {" \r\n" + base64_of(text) + "\n\t ", base64_of(crlf)}) {
    EXPECT_EQ(error_of(verify_with_key("\n" + keys.public_key() + "  ", bytes_of(s.package), signature, "setup.run")),
              "(passed)");
  }
}

TEST(UpdateSignature, TheBuiltInKeyIsAMinisignKeyOf152Characters) {
  const std::string key(detail::built_in_update_key());
  // 152 characters are 38 groups of four, which decode to 112 to 114 bytes of key file text.
  EXPECT_EQ(key.size(), 152U);
  // Not "bad public key" nor "public key: ...": the key reads, only the signature is wrong.
  EXPECT_EQ(error_of(verify_update_signature(bytes_of("x"), base64_of("a\nb\nc\nd\n"), "x")),
            "signature: Invalid encoding in minisign data");
}

#ifdef VANDU_TEST_BRIDGE
TEST(UpdateSignature, ATestBridgeRunTrustsTheKeyItWasGiven) {
  KEYS_OR_SKIP(keys);
  Signed s;
  const std::string signature = keys.sign(s.file);
  // Refused first under the built-in key, so the pass after the swap can only come from the key
  // just set.
  EXPECT_EQ(error_of(verify_update_signature(bytes_of(s.package), signature, "setup.run")), kSignatureInvalidText);
  set_test_update_key(keys.public_key());
  EXPECT_EQ(error_of(verify_update_signature(bytes_of(s.package), signature, "setup.run")), "(passed)");
  // The key outlives this test; without this line later tests would verify against a key that is
  // gone.
  set_test_update_key(std::string(detail::built_in_update_key()));
}
#endif

TEST(InstallKind, OnlyABundleOrSetupCopyWithoutPortableMarkerUpdatesItself) {
  TempDir dir = TempDir::create("install").value();
  std::filesystem::create_directories(dir / "file" / "bin");
  // Here portable.txt is a folder: only the existence of the name is asked for, so it blocks
  // updates just as a file does.
  std::filesystem::create_directories(dir / "folder" / "bin" / "portable.txt");
  std::filesystem::create_directories(dir / "plain" / "bin");
  ASSERT_TRUE(write_text_file(dir / "file" / "bin" / "portable.txt", ""));
  const std::string fixed = "VANDU-PACKAGE-MARKER:v1:";
  struct Case {
    std::string marker;
    std::optional<std::filesystem::path> program;
    bool may_update;
  };
  const std::filesystem::path plain = dir / "plain" / "bin" / "vandu";
  // Rows with a varied marker use the folder without portable.txt, and rows with portable.txt use
  // the accepted "RUN", so each refusal has one cause. The markers of 26 and 28 characters fail on
  // length before their ending is looked at. With no program path the portable test is skipped and
  // the marker alone decides.
  const Case cases[] = {
      {fixed + "RUN", plain, true},
      {fixed + "NSS", plain, true},
      {fixed + "RUN", std::nullopt, true},
      {fixed + "RUN", dir / "file" / "bin" / "vandu", false},
      {fixed + "RUN", dir / "folder" / "bin" / "vandu", false},
      {fixed + "DEB", plain, false},
      {fixed + "RPM", plain, false},
      {fixed + "APP", plain, false},
      {fixed + "MSI", plain, false},
      {fixed + "run", plain, false},
      {fixed.substr(1) + "RUN", plain, false},  // 26 characters
      {fixed + "RUNX", plain, false},
      {std::string(packaging_marker()), plain, false},  // this build was never packaged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker + " " + (c.program ? c.program->string() : "(no program path)"));
    EXPECT_EQ(detect_install_kind(c.marker, c.program), c.may_update);
  }
  EXPECT_EQ(packaging_marker().size(), kPackagingMarkerSize);
  // Without arguments the marker of the test program itself is read, which still ends in "---".
  EXPECT_FALSE(detect_install_kind());
}

}  // namespace
}  // namespace nuvex::app::update
