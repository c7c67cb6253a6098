/*
 * Decides which login, if any, goes with a request, and remembers when a download has settled on
 * NTLM. server_login picks the schemes to offer from the credentials' setting; after the exchange,
 * note_answered_challenges works out through chosen_scheme which one was answered and, for NTLM,
 * sets a flag in the shared HttpContext. Later server_login calls under the auto setting see that
 * flag and offer NTLM alone.
 */
#include "nuvex-engine/http/client/auth.hpp"

#include <algorithm>
#include <cctype>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/core/source_kind.hpp"

namespace nuvex::engine::http {
namespace {

using records::AuthScheme;

// Only the challenge's letters are lowered, so `word` must be in lower case already. What follows
// the word is not looked at: "Digest realm=..." matches "digest".
bool offers(std::string_view challenge, std::string_view word) {
  while (!challenge.empty() && (challenge.front() == ' ' || challenge.front() == '\t')) challenge.remove_prefix(1);
  if (challenge.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(challenge[i])) != word[i]) return false;
  }
  return true;
}

bool any_offers(const std::vector<std::string>& challenges, std::string_view word) {
  return std::any_of(challenges.begin(), challenges.end(),
                     [word](const std::string& c) { return offers(c, word); });
}

}  // namespace

ChosenScheme chosen_scheme(AuthScheme setting, const std::vector<std::string>& challenges) {
  const bool basic = any_offers(challenges, "basic");
  const bool digest = any_offers(challenges, "digest");
  const bool ntlm = any_offers(challenges, "ntlm");
  // A named scheme never falls back to another: with Digest set and only Basic offered, the result
  // is None.
  switch (setting) {
    case AuthScheme::Basic: return basic ? ChosenScheme::Basic : ChosenScheme::None;
    case AuthScheme::Digest: return digest ? ChosenScheme::Digest : ChosenScheme::None;
    case AuthScheme::Ntlm: return ntlm ? ChosenScheme::Ntlm : ChosenScheme::None;
    case AuthScheme::Auto: break;
  }
  if (digest) return ChosenScheme::Digest;
  if (ntlm) return ChosenScheme::Ntlm;
  return basic ? ChosenScheme::Basic : ChosenScheme::None;
}

NtlmUser split_ntlm_user(std::string_view name) {
  // The backslash is tried first, so "LAB\ann@home" gives domain "LAB" and user "ann@home".
  if (const auto slash = name.find('\\'); slash != std::string_view::npos) {
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
  }
  if (const auto at = name.find('@'); at != std::string_view::npos) {
    return {std::string(name.substr(at + 1)), std::string(name.substr(0, at))};
  }
  return {"", std::string(name)};
}

std::optional<ServerLogin> server_login(HttpContext& context, const std::string& url) {
  const auto& credentials = context.credentials();
  if (!credentials || !context.sources().is_own_source(url)) return std::nullopt;
  ServerLogin login;
  login.user = credentials->username;
  login.password = credentials->password;
  const bool ntlm_only = credentials->scheme == AuthScheme::Ntlm ||
                         (credentials->scheme == AuthScheme::Auto && context.ntlm_in_use().load());
  if (ntlm_only) {
    login.ntlm = true;
    // libcurl itself splits only at a backslash; hand it the domain in that form.
    const NtlmUser split = split_ntlm_user(credentials->username);
    // "ann@LAB" is handed over as "LAB\ann"; a name without a domain goes alone, with no leading
    // backslash.
    login.user = split.domain.empty() ? split.user : split.domain + "\\" + split.user;
    return login;
  }
  switch (credentials->scheme) {
    case AuthScheme::Basic: {
      login.basic = true;
      const auto target = url::Url::parse(url);
      // A URL that does not parse counts as unencrypted, so the password waits for a challenge.
      login.after_challenge = !target || !core::is_encrypted_scheme(target->scheme());
      break;
    }
    case AuthScheme::Digest:
      login.digest = true;
      login.after_challenge = true;
      break;
    default:
      // Ntlm has returned above, so this is auto before NTLM is noted: all three schemes are
      // offered.
      login.basic = login.digest = login.ntlm = true;
      break;
  }
  return login;
}

void note_answered_challenges(HttpContext& context, const std::optional<ServerLogin>& login,
                              const std::vector<std::string>& answered) {
  if (!login || !login->ntlm || answered.empty() || !context.credentials()) return;
  // Under auto, an answer to both Digest and NTLM counts as Digest and leaves the flag as it was.
  if (chosen_scheme(context.credentials()->scheme, answered) == ChosenScheme::Ntlm) context.ntlm_in_use().store(true);
}

}  // namespace nuvex::engine::http
