#include "nuvex-engine/records/retry_class.hpp"

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::records {

std::string_view retry_class_name(RetryClass c) {
  switch (c) {
    case RetryClass::MayMend: return "may mend";
    case RetryClass::Throttled: return "throttled";
    case RetryClass::Transport: return "transport";
    case RetryClass::Permanent: return "permanent";
  }
  return "permanent";
}

bool is_retryable_error(const EngineError& error) {
  if (error.is(EngineErrorKind::Network) || error.is(EngineErrorKind::Timeout)) return true;
  const auto* http = error.get<engine_error::Http>();
  if (http == nullptr) return false;
  const auto s = http->status;
  return s == 408 || s == 425 || s == 429 || (s >= 500 && s <= 599);
}

}  // namespace nuvex::engine::records
