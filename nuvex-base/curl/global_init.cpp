#include "nuvex-base/curl/global_init.hpp"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "nuvex-base/concurrency/exit_join.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/targets.hpp"

namespace nuvex::curl {

void initialise_global() {
  static std::once_flag once;
  std::call_once(once, [] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      log::error(log::kHttpClientTarget, std::string("curl_global_init failed: ") + curl_easy_strerror(code));
      return;
    }
    // OpenSSL has just taken its exit cleanup: tasks still ending at the exit go before it.
    concurrency::join_tasks_before_later_exit_handlers();
  });
}

}  // namespace nuvex::curl
