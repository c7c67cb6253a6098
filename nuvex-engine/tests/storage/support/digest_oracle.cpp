/*
 * Runs the coreutils tool that fits the algorithm through a shell pipe and returns the digest it
 * prints, a reference value computed outside the engine.
 */
#include "nuvex-engine/tests/storage/support/digest_oracle.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace nuvex::engine::storage::testing {

std::string coreutils_digest(const std::filesystem::path& path, records::ChecksumAlgo algo) {
  // Any value other than Md5 and Sha1 selects sha256sum.
  const char* tool = algo == records::ChecksumAlgo::Md5    ? "md5sum"
                     : algo == records::ChecksumAlgo::Sha1 ? "sha1sum"
                                                           : "sha256sum";
  // The path is a test's own temporary file; quoted for the shell all the same.
  const std::string command = std::string(tool) + " -b '" + path.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    out += buffer;
  }
  // The digest ends at the first space, before the file name; empty output gives an empty string.
  return out.substr(0, out.find(' '));
}

}  // namespace nuvex::engine::storage::testing
