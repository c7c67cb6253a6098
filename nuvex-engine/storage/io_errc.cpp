#include "nuvex-engine/storage/io_errc.hpp"

#include <string>

namespace nuvex::engine::storage {
namespace {

class IoCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "nuvex.storage"; }
  std::string message(int value) const override {
    switch (static_cast<IoErrc>(value)) {
      case IoErrc::write_zero:
        return "failed to write whole buffer";
      case IoErrc::unexpected_eof:
        return "failed to fill whole buffer";
    }
    return "unknown storage error";
  }
};

}  // namespace

const std::error_category& io_category() {
  // Never destroyed, like the standard categories: a job thread may make an error while the
  // process ends.
  static const IoCategory* const category = new IoCategory;
  return *category;
}

}  // namespace nuvex::engine::storage
