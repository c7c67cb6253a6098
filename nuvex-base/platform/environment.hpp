#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::platform {

// What the process learns about its user from outside: environment variables and the password
// database's home folder. Folder rules read it through this interface, so they can be tested
// without touching the process environment or the system's user entry.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(std::string_view name) const = 0;
  // The home folder of the process's user in the password database; none when the entry is
  // missing or names no folder.
  virtual std::optional<std::string> account_home() const = 0;
};

// The process environment and the password database (getpwuid_r).
class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
  std::optional<std::string> account_home() const override;
};

// A fixed set of variables and an optional account home (none unless set), for tests.
class FakeEnvironment final : public Environment {
 public:
  FakeEnvironment() = default;
  explicit FakeEnvironment(std::map<std::string, std::string, std::less<>> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> get(std::string_view name) const override;
  std::optional<std::string> account_home() const override { return account_home_; }
  void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
  void set_account_home(std::optional<std::string> home) { account_home_ = std::move(home); }

 private:
  std::map<std::string, std::string, std::less<>> vars_;
  std::optional<std::string> account_home_;
};

}  // namespace nuvex::platform
