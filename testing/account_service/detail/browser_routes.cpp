/*
 * Serves the two ends of the browser sign-in over state kept in ServiceData. The authorize step
 * checks the query, then redirects with either an error or a fresh code, storing the challenge and
 * the browser user under that code. The exchange step looks the code up, spends it, hashes the
 * verifier it is given and compares the result with the stored challenge before it issues a
 * session. Authorize must therefore run first, and the verifier is never seen until the exchange.
 */
#include <openssl/evp.h>

#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/url/form_urlencoded.hpp"
#include "testing/account_service/detail/standin_state.hpp"

// The browser sign-in's two routes, checked as the service checks them: the S256 challenge of the
// authorize request against the verifier of the exchange, each code once.
namespace nuvex::testing::account_service::detail {
namespace {

RawReply json_error(int status, std::string_view error, std::string_view description) {
  return RawReply{status, "application/json",
                  json::to_text(json::Object{{"error", std::string(error)}, {"error_description", std::string(description)}}),
                  {}};
}

// base64url of SHA-256, without padding: the oracle of the challenge.
std::string s256(std::string_view verifier) {
  // Each digest byte adds 8 bits and each output character takes 6, so 2, 4 or 0 bits are carried
  // over from byte to byte. The 32 bytes of SHA-256 make 256 bits: 42 full characters and 4 bits
  // left. Old bits shifted out at the top of `bits` have already been written.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(verifier.data(), verifier.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (unsigned int i = 0; i < size; ++i) {
    bits = (bits << 8) | digest[i];
    count += 8;
    while (count >= 6) {
      out += kAlphabet[(bits >> (count - 6)) & 0x3F];
      count -= 6;
    }
  }
  // The last 4 bits are moved up by 2 to fill a sixth-bit group, which gives character 43; no "="
  // follows, and the comparison with the challenge is exact.
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 0x3F];
  return out;
}

std::string form_value(const url::NameValueList& pairs, std::string_view name) {
  for (const auto& [key, value] : pairs) {
    if (key == name) return value;
  }
  return {};
}

std::string text_of(const json::Value& body, std::string_view key) {
  const json::Value* v = body.find(key);
  return v != nullptr && v->is_string() ? *v->as_string() : std::string();
}

}  // namespace

RawReply authorize(ServiceData& data, const ServiceRequest& request) {
  const auto q = request.target.find('?');
  const url::NameValueList query =
      url::parse_form_urlencoded(q == std::string::npos ? std::string_view() : std::string_view(request.target).substr(q + 1));
  const std::string redirect = form_value(query, "redirect_to");
  if (redirect.empty()) return json_error(400, "invalid_request", "redirect_to missing");
  if (form_value(query, "provider") != "google") return json_error(400, "validation_failed", "Unsupported provider");
  const std::string challenge = form_value(query, "code_challenge");
  if (challenge.empty() || form_value(query, "code_challenge_method") != "s256") {
    return json_error(400, "validation_failed", "code challenge missing");
  }
  url::NameValueList appended;
  // Reached after the query checks, so a malformed request does not use up the refusal. A pending
  // refusal wins over a set browser user and serves one redirect.
  if (data.authorize_refusal) {
    appended = {{"error", data.authorize_refusal->first}, {"error_description", data.authorize_refusal->second}};
    data.authorize_refusal.reset();
  } else if (data.browser_user.empty()) {
    appended = {{"error", "access_denied"}, {"error_description", "No browser user"}};
  } else {
    const std::string code = platform::new_uuid();
    data.browser_codes[code] = ServiceData::BrowserCode{challenge, data.browser_user};
    appended = {{"code", code}};
  }
  // A redirect that already has a query, such as "/cb?x=1", gets "&code=..."; plain "/cb" gets
  // "?code=...".
  const char joiner = redirect.find('?') == std::string::npos ? '?' : '&';
  return RawReply{302, "", "", redirect + joiner + url::serialize_form_urlencoded(appended)};
}

RawReply pkce_grant(ServiceData& data, const json::Value& body) {
  const auto found = data.browser_codes.find(text_of(body, "auth_code"));
  if (found == data.browser_codes.end()) return json_error(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
  // Copied because the erase below destroys the stored entry, while the challenge and user id are
  // still needed.
  const ServiceData::BrowserCode code = found->second;
  data.browser_codes.erase(found);  // spent, whatever the verifier
  if (s256(text_of(body, "code_verifier")) != code.challenge) {
    return json_error(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
  }
  return RawReply{200, "application/json", json::to_text(new_session(data, code.user_id)), {}};
}

}  // namespace nuvex::testing::account_service::detail
