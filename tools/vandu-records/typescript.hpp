#pragma once

#include <string>
#include <string_view>

#include "app/commands/command.hpp"
#include "nuvex-base/json/shape.hpp"

// Writing shapes of the record codec as TypeScript declarations.
namespace nuvex::tools::records {

// The TypeScript name of a record, enumeration or union ("ProxyConfig::Http" is ProxyConfigHttp).
std::string ts_name(std::string_view name);

// A type expression for a shape as it is written (an absent optional is null).
std::string ts_type(const json::shape::Shape& s);

// The declaration of one catalog entry, ending in a line feed.
std::string ts_declaration(const json::shape::Entry& e);

// One member of the `Commands` map: `name: { args: {...}; result: ... };`.
std::string ts_command(std::string_view name, const app::commands::CommandSignature& s);

}  // namespace nuvex::tools::records
