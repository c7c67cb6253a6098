#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/store/schedule.hpp"

// The records behind the rows of the categories, queues and grabber_projects tables.
namespace nuvex::core::store {

struct Category {
  std::string id;
  std::string name;
  std::string icon;
  std::vector<std::string> extensions;
  std::optional<std::filesystem::path> save_dir;
  bool builtin = false;
  std::int64_t position = 0;

  bool operator==(const Category&) const = default;
};

struct Queue {
  std::string id;
  std::string name;
  std::uint32_t max_concurrent = 0;
  std::uint64_t speed_limit = 0;
  std::int64_t position = 0;
  bool builtin = false;
  Schedule schedule;
  bool running = false;

  bool operator==(const Queue&) const = default;
};

struct GrabberProject {
  std::string id;
  std::string name;
  json::Value config;
  json::Value results;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const GrabberProject&) const = default;
};

}  // namespace nuvex::core::store
