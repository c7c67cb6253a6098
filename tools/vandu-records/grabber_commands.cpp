// Records of the site grabber's projects.
#include "nuvex-core/grabber/found_file.hpp"
#include "nuvex-core/grabber/grabber_config.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

// `read` finds an entry by its quoted name alone and takes the first match across the families, so
// a name already listed by an earlier family would hide the entry here.
constexpr RecordEntry kGrabberEntries[] = {
    record_entry<core::grabber::GrabberConfig>("GrabberConfig"),
    record_entry<core::grabber::Login>("Login"),
    record_entry<core::grabber::Scope>("Scope"),
    record_entry<core::grabber::FoundFile>("FoundFile"),
};

}  // namespace

const Family& family_grabber() {
  static const Family f{"grabber", {}, kGrabberEntries};
  return f;
}

}  // namespace nuvex::tools::records
