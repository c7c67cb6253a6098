/*
 * Maps the setting to the engine's preference with one case per value; a value outside the listed
 * ones falls past the switch and gets HTTP/1.1 only, the same as http1.
 */
#include "nuvex-core/manager/jobs/http_preference.hpp"

namespace nuvex::core::manager::jobs {

engine::records::HttpPreference http_preference(settings::HttpVersion version) {
  using engine::records::HttpPreference;
  switch (version) {
    case settings::HttpVersion::http1:
      return HttpPreference::Http1Only;
    case settings::HttpVersion::auto_:
      return HttpPreference::Auto;
    case settings::HttpVersion::http3:
      return HttpPreference::Http3Experimental;
  }
  return HttpPreference::Http1Only;
}

}  // namespace nuvex::core::manager::jobs
