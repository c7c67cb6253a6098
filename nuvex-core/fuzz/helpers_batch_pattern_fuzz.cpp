// Batch patterns are typed by users and pasted from pages: any text must expand within the limits
// or be refused, never crash or exhaust memory. Inputs go up to 256 KiB (a long pasted text), unless
// the run names its own -max_len (add -len_control=0 to reach that length at once). Under
// AddressSanitizer (the fuzz preset) the process's RSS is the allocator's high-water mark, which
// passes 1 GB in minutes while the live heap stays near 36 MB: there, -malloc_limit_mb=64 catches
// one allocation far beyond the 16 MiB limit. To catch an expansion that builds too much in all,
// run a plain libFuzzer build (clang++ -fsanitize=fuzzer with batch_pattern.cpp and -lfmt) with
// -rss_limit_mb=256.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "nuvex-core/manager/helpers/batch_pattern.hpp"

// libFuzzer reads its flags after this call, so a -max_len added here is the default.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char max_len[] = "-max_len=262144";
  args.assign(*argv, *argv + *argc);
  for (char* arg : args) {
    if (std::strncmp(arg, "-max_len=", 9) == 0) return 0;
  }
  args.insert(args.begin() + 1, max_len);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto urls = nuvex::core::manager::helpers::expand_batch_pattern(input);
  if (urls && (urls->empty() || urls->size() > nuvex::core::manager::helpers::kBatchUrlLimit)) std::abort();
  if (urls) {
    std::uint64_t bytes = 0;
    for (const auto& url : *urls) bytes += url.size();
    if (bytes > nuvex::core::manager::helpers::kBatchTextLimit) std::abort();
  }
  return 0;
}
