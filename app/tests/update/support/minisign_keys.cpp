/*
 * Runs the minisign command line program to make a key pair in a temporary folder and to sign
 * files with it. make() leaves key.sec in dir_, where sign_text() finds it on each call, and
 * sign() only wraps that text in base64.
 */
#include "support/minisign_keys.hpp"

#include "app/update/minisign.hpp"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace nuvex::app::update::testing {

namespace {

using nuvex::testing::fixtures::read_text_file;

std::string shell_word(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

void run(const std::string& command) {
  // With input from /dev/null a prompt cannot hang the test.
  if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

std::string base64_of(std::string_view bytes) { return encode_base64(bytes); }

std::optional<MinisignKeys> MinisignKeys::make() {
  if (::access("/usr/bin/minisign", X_OK) != 0) return std::nullopt;
  MinisignKeys keys(nuvex::testing::fixtures::TempDir::create("minisign").value());
  // -W makes the key without a password, so later signing needs no input.
  run("/usr/bin/minisign -G -W -f -p " + shell_word(keys.dir_ / "key.pub") + " -s " + shell_word(keys.dir_ / "key.sec"));
  keys.public_key_ = base64_of(read_text_file(keys.dir_ / "key.pub").value());
  return keys;
}

std::string MinisignKeys::sign_text(const std::filesystem::path& file, const std::optional<std::string>& comment,
                                    bool legacy) const {
  // Each call reuses this one file, so the text is read back before returning.
  const std::filesystem::path signature = dir_ / "last.minisig";
  std::string command = "/usr/bin/minisign -S -s " + shell_word(dir_ / "key.sec") + " -m " + shell_word(file) + " -x " + shell_word(signature);
  if (comment) command += " -t " + shell_word(*comment);
  if (legacy) command += " -l";
  run(command);
  return read_text_file(signature).value();
}

std::string MinisignKeys::sign(const std::filesystem::path& file, const std::optional<std::string>& comment, bool legacy) const {
  return base64_of(sign_text(file, comment, legacy));
}

}  // namespace nuvex::app::update::testing
