/*
 * Stores one transfer factory per source kind and calls it on request to make a fresh transfer.
 * Both install overloads go through put, which compares the kind's shape with the factory's;
 * segmented and stream go through make_from, which reads the slot as the factory type it expects.
 * Nothing here locks, so installing must be finished before other threads ask for transfers.
 */
#include "nuvex-engine/core/source_kind_registry.hpp"

#include <string>
#include <utility>

namespace nuvex::engine::core {

namespace {

records::EngineError no_transfer(const SourceKind& kind) {
  return records::EngineError::internal("no transfer for " + std::string(kind.label) + " downloads");
}

template <typename Make>
std::expected<void, records::EngineError> put(std::array<std::variant<std::monostate, SegmentedFactory, StreamFactory>, 3>& slots,
                                              SourceKindId id, TransferShape shape, Make make) {
  const SourceKind& kind = source_kind(id);
  if (kind.shape != shape) {
    return std::unexpected(records::EngineError::internal("the " + std::string(kind.label) +
                                                          " source does not take this kind of transfer"));
  }
  // A second install for the same kind replaces the earlier factory.
  slots[static_cast<std::size_t>(id)] = std::move(make);
  return {};
}

template <typename Transfer, typename Make, typename Slot>
std::expected<std::unique_ptr<Transfer>, records::EngineError> make_from(const Slot& slot, const SourceKind& kind) {
  const auto* make = std::get_if<Make>(&slot);
  // get_if gives null both for a slot never filled and for one holding the other factory type. An
  // empty std::function is caught too, since calling it would throw std::bad_function_call; a
  // factory that returns null ends in the same error below.
  if (!make || !*make) return std::unexpected(no_transfer(kind));
  auto transfer = (*make)();
  if (!transfer) return std::unexpected(no_transfer(kind));
  return transfer;
}

}  // namespace

std::expected<void, records::EngineError> SourceKindRegistry::install(SourceKindId id, SegmentedFactory make) {
  return put(factories_, id, TransferShape::Segmented, std::move(make));
}

std::expected<void, records::EngineError> SourceKindRegistry::install(SourceKindId id, StreamFactory make) {
  return put(factories_, id, TransferShape::Stream, std::move(make));
}

std::expected<std::unique_ptr<SegmentedTransfer>, records::EngineError> SourceKindRegistry::segmented(
    const SourceKind& kind) const {
  return make_from<SegmentedTransfer, SegmentedFactory>(factories_[static_cast<std::size_t>(kind.id)], kind);
}

std::expected<std::unique_ptr<StreamJob>, records::EngineError> SourceKindRegistry::stream(const SourceKind& kind) const {
  return make_from<StreamJob, StreamFactory>(factories_[static_cast<std::size_t>(kind.id)], kind);
}

}  // namespace nuvex::engine::core
