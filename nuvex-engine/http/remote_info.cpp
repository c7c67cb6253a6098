#include "nuvex-engine/http/remote_info.hpp"

#include "nuvex-engine/http/header_values.hpp"
#include "nuvex-engine/http/response_checks.hpp"

namespace nuvex::engine::http {

RemoteInfo RemoteInfo::from_response(const HttpResponse& response, std::optional<std::uint64_t> total, bool ranged,
                                     const FileNameChooser& choose_file_name) {
  RemoteInfo info;
  const HeaderMap& headers = response.headers();
  info.content_type = media_type(headers);
  const auto disposition = header_value_lossy(headers, "content-disposition");
  info.final_url = response.url();
  if (choose_file_name) info.file_name = choose_file_name(disposition, info.final_url, info.content_type);
  info.etag = header_value_text(headers, "etag");
  info.last_modified = header_value_text(headers, "last-modified");
  info.accepts_ranges = accepts_byte_ranges(headers);
  info.total = total;
  info.ranged = ranged;
  return info;
}

}  // namespace nuvex::engine::http
