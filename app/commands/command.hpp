#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/commands/arguments.hpp"
#include "app/commands/invocation.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-base/json/shape.hpp"

// One command: its name, how it runs, the context it takes, its argument record, its result record
// and its handler, all in one descriptor. Each family lists its descriptors in its own file; the
// dispatcher's table is built from those lists alone.
namespace nuvex::app::commands {

// Synchronous commands answer inside dispatch_command; the others run on the command pool.
enum class Runs : std::uint8_t { sync, async };

// What a handler is given besides its arguments.
struct CommandContext {
  std::string_view name;
  AppHandle& app;
  std::string_view window;
  // The Core from managed state, for a command that takes `core` (none otherwise).
  std::shared_ptr<core::manager::core::Core> core;
};

// A result with no value: the reply is null.
struct NoValue {};
// A result of raw bytes, not JSON.
struct RawBytes {
  std::vector<std::uint8_t> bytes;
};

template <typename T>
using Handled = std::expected<T, std::string>;

// What a command reads and answers, as shapes of the record codec (the pages' types are made
// from these).
struct CommandSignature {
  enum class Answer : std::uint8_t { json, null, bytes, unknown };
  std::vector<json::shape::FieldShape> args;
  Answer answer = Answer::unknown;
  json::shape::Shape result;  // for json
};

struct CommandDescriptor {
  std::string_view name;
  Runs runs = Runs::async;
  bool takes_core = false;
  // Resolves the context and the arguments, runs the body and gives the reply. May throw: the
  // dispatcher catches at its edge.
  Reply (*run)(const CommandDescriptor&, Invocation&) = nullptr;
  // The argument keys and the result, entering the records they name into the catalog.
  CommandSignature (*signature)(json::shape::Catalog&) = nullptr;
};

namespace detail {

// The text of "state not managed" for a context parameter.
std::string state_not_managed(std::string_view parameter, std::string_view command);
// The refusal of a command whose subsystem this build lacks.
std::string not_available(std::string_view command);

template <typename Handler>
struct HandlerTraits;
template <typename R, typename A>
struct HandlerTraits<Handled<R> (*)(CommandContext&, const A&)> {
  using Result = R;
  using Args = A;
};

template <typename Result>
Reply reply_of(Result& result) {
  if constexpr (std::is_same_v<Result, NoValue>) {
    return JsonReply{"null"};
  } else if constexpr (std::is_same_v<Result, RawBytes>) {
    return BytesReply{std::move(result.bytes)};
  } else {
    auto text = json::write_text(result);
    if (!text) return ErrorReply{text.error().message()};
    return JsonReply{std::move(*text)};
  }
}

template <auto Handler>
Reply run_handler(const CommandDescriptor& d, Invocation& invocation) {
  using Traits = HandlerTraits<decltype(Handler)>;
  CommandContext context{d.name, *invocation.app, invocation.window, nullptr};
  if (d.takes_core) {
    context.core = invocation.app->core();
    if (!context.core) return ErrorReply{state_not_managed("core", d.name)};
  }
  auto args = read_arguments<typename Traits::Args>(invocation.args, d.name);
  if (!args) return ErrorReply{std::move(args.error())};
  auto result = Handler(context, *args);
  if (!result) return ErrorReply{std::move(result.error())};
  return reply_of(*result);
}

template <typename Args, typename Result>
CommandSignature signature_of(json::shape::Catalog& catalog) {
  CommandSignature s{json::shape::fields_of<Args>(catalog), CommandSignature::Answer::unknown, {}};
  if constexpr (std::is_same_v<Result, void>) {
    s.answer = CommandSignature::Answer::unknown;
  } else if constexpr (std::is_same_v<Result, NoValue>) {
    s.answer = CommandSignature::Answer::null;
  } else if constexpr (std::is_same_v<Result, RawBytes>) {
    s.answer = CommandSignature::Answer::bytes;
  } else {
    s.answer = CommandSignature::Answer::json;
    s.result = json::shape::describe<Result>(catalog);
  }
  return s;
}

template <auto Handler>
CommandSignature handler_signature(json::shape::Catalog& catalog) {
  using Traits = HandlerTraits<decltype(Handler)>;
  return signature_of<typename Traits::Args, typename Traits::Result>(catalog);
}

template <typename Args>
Reply run_unavailable(const CommandDescriptor& d, Invocation& invocation) {
  auto args = read_arguments<Args>(invocation.args, d.name);
  if (!args) return ErrorReply{std::move(args.error())};
  return ErrorReply{not_available(d.name)};
}

}  // namespace detail

// A command whose body is `Handler`: Handled<Result> (*)(CommandContext&, const Args&).
template <auto Handler>
constexpr CommandDescriptor command(std::string_view name, Runs runs, bool takes_core = true) {
  return CommandDescriptor{name, runs, takes_core, &detail::run_handler<Handler>, &detail::handler_signature<Handler>};
}

// A command of a subsystem this build lacks: it reads its declared arguments, then refuses with
// "NAME is not available in this build". `Result`, where its record exists already, is what the
// command will answer (the pages' types name it); void leaves it unknown.
template <typename Args = NoArgs, typename Result = void>
constexpr CommandDescriptor unavailable(std::string_view name, Runs runs = Runs::async) {
  return CommandDescriptor{name, runs, false, &detail::run_unavailable<Args>, &detail::signature_of<Args, Result>};
}

}  // namespace nuvex::app::commands
