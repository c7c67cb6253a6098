#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The pieces of the test bridge's requests: the target's path and query, the token.
namespace nuvex::app::testbridge {

struct BridgeTarget {
  std::string path;                          // as sent, without query and fragment
  std::map<std::string, std::string> query;  // percent-decoded, "+" as a space; the first value of a name wins
};

BridgeTarget parse_target(std::string_view target);

// Whether the presented token is the bridge's, compared in constant time once the lengths match.
bool same_token(std::string_view presented, std::string_view token);

// A new token: 128 random bits as 32 lowercase hexadecimal digits.
std::string new_bridge_token();

}  // namespace nuvex::app::testbridge
