#include <string>
#include <vector>

#include "nuvex-base/curl/global_init.hpp"
#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-native-host/cli/host_main.hpp"

int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  nuvex::curl::initialise_global();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(nuvex::text::to_valid_utf8(argv[i]));
  return nuvex::native_host::cli::host_main(args);
}
