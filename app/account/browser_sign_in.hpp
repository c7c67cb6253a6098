#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/account/oauth_callback.hpp"
#include "nuvex-base/concurrency/clock.hpp"

// The browser sign-in: the authorization-code flow with a proof key through the user's browser
// and a loopback listener on 127.0.0.1:47830.
namespace nuvex::app::account {

class AccountState;

inline constexpr std::chrono::seconds kCallbackLimit{300};
inline constexpr std::string_view kAnotherSignInWaiting = "Another sign-in is already waiting. Finish or close it first.";

// What the user reads when the listener cannot bind `port` while no sign-in of this program
// waits: another program listens there, or a connection of this computer holds it as its own end
// (the kernel hands ports of its ephemeral range, 47830 among them, to outgoing connections, and
// an ended one keeps its port for a minute).
std::string callback_port_taken(std::uint16_t port);

// "http://127.0.0.1:47830/auth/callback?state=STATE": the listener's own address with the
// attempt's state in its query, so the service's parameters come back beside it.
std::string redirect_address(std::uint16_t port, std::string_view state);

// The service's authorization address: endpoint + "/auth/v1/authorize" and the query
// provider, redirect_to, code_challenge, code_challenge_method=s256 (form-urlencoded).
std::string authorization_address(std::string_view endpoint, std::string_view provider, std::string_view redirect,
                                  std::string_view challenge);

struct BrowserSignInOptions {
  // Hands the authorization address to the user's browser; its failure is its own affair.
  std::function<void(const std::string&)> open_url;
  const concurrency::Clock* clock = &concurrency::steady_clock();
  std::stop_token stop;
  std::uint16_t port = kCallbackPort;
};

// Only "google". Binds the listener (a second attempt while one of this program waits fails with
// "Another sign-in is already waiting. Finish or close it first.", a port taken otherwise with
// `callback_port_taken`), opens the address, waits 300 s for the callback ("Sign-in timed out"),
// exchanges the code with the verifier and completes the sign-in. The listener is closed when
// this returns. The code and the verifier are never stored or logged.
std::expected<void, std::string> account_oauth(AccountState& account, std::string_view provider,
                                               const BrowserSignInOptions& options);

}  // namespace nuvex::app::account
