#include "nuvex-base/log/record.hpp"

namespace nuvex::log {

std::string Record::body() const {
  std::string out = target;
  out.append(": ");
  out.append(message);
  for (const auto& f : fields) {
    out.push_back(' ');
    out.append(f.text());
  }
  return out;
}

}  // namespace nuvex::log
