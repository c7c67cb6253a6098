/*
 * Gives command handlers ready-made argument types, so that families taking the same JSON shape
 * share one struct. Each struct is paired with a json_record overload that ties its members to
 * their JSON keys; a handler names the struct as its second parameter and receives it filled.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/commands/arguments.hpp"

// Argument records that several families share, one per shape.
namespace nuvex::app::commands {

struct IdArgs {
  std::string id;
};
// The tag parameter carries only a type, so no IdArgs object is needed to pick the overload. Keep
// each overload in its struct's namespace, where argument-dependent lookup finds it through the
// tag.
constexpr auto json_record(std::type_identity<IdArgs>) { return json::record<IdArgs>("IdArgs", json::field("id", &IdArgs::id)); }

struct IdsArgs {
  std::vector<std::string> ids;
};
constexpr auto json_record(std::type_identity<IdsArgs>) {
  return json::record<IdsArgs>("IdsArgs", json::field("ids", &IdsArgs::ids));
}

struct PathArgs {
  std::string path;
};
constexpr auto json_record(std::type_identity<PathArgs>) {
  return json::record<PathArgs>("PathArgs", json::field("path", &PathArgs::path));
}

struct UrlArgs {
  std::string url;
};
constexpr auto json_record(std::type_identity<UrlArgs>) {
  return json::record<UrlArgs>("UrlArgs", json::field("url", &UrlArgs::url));
}

struct BrowserArgs {
  std::string browser;
};
constexpr auto json_record(std::type_identity<BrowserArgs>) {
  return json::record<BrowserArgs>("BrowserArgs", json::field("browser", &BrowserArgs::browser));
}

// `args`: one object carrying a request's own fields.
struct ObjectArgs {
  json::Value args;
};
// The object stays raw JSON here; checking the fields inside it is left to the handler or what it
// calls.
constexpr auto json_record(std::type_identity<ObjectArgs>) {
  return json::record<ObjectArgs>("ObjectArgs", json::field<ObjectCodec>("args", &ObjectArgs::args));
}

// `request`: one object describing a piece of work.
struct RequestArgs {
  json::Value request;
};
constexpr auto json_record(std::type_identity<RequestArgs>) {
  return json::record<RequestArgs>("RequestArgs", json::field<ObjectCodec>("request", &RequestArgs::request));
}

}  // namespace nuvex::app::commands
