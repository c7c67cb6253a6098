#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"

// The replies to the browser extension's requests: JSON objects, so their keys are written in
// byte order whatever order they were set in.
namespace nuvex::core::manager::capture {

// The error codes of a refused or failed request.
inline constexpr std::string_view kBadRequest = "bad_request";
inline constexpr std::string_view kAppError = "app_error";
inline constexpr std::string_view kNotAVideoPage = "not_a_video_page";

// {"error":{"code":…,"message":…},"ok":false}.
json::Value error_reply(std::string_view code, std::string message);
// {"ok":true} with the given keys beside it.
json::Value ok_reply(json::Object keys = {});
// {"accepted":true,"downloadId":…,"ok":true}: taken over, with the id of what was made (null when
// nothing was).
json::Value accepted_reply(std::optional<std::string> id);
// {"name":"Vandu","version":"1.0.9"}: the application as the replies of ping, status and hello name it.
json::Value app_value();

}  // namespace nuvex::core::manager::capture
