#pragma once

#include <string>
#include <variant>

#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::progress {

// What one output line of the video tool means.
struct YtdlpEvent {
  // A progress report (the markers, recognised bracketed lines, the download tag's lines).
  struct Progress {
    YtdlpProgress record;
    friend bool operator==(const Progress&, const Progress&) = default;
  };
  // The finished file ("NUVEXFILE ").
  struct OutputFile {
    std::string path;
    friend bool operator==(const OutputFile&, const OutputFile&) = default;
  };
  // A line beginning "ERROR: ", without that prefix.
  struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
  };
  // A line beginning "WARNING: ", without that prefix.
  struct Warning {
    std::string message;
    friend bool operator==(const Warning&, const Warning&) = default;
  };

  std::variant<Progress, OutputFile, Error, Warning> value;

  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&value);
  }
  friend bool operator==(const YtdlpEvent&, const YtdlpEvent&) = default;
};

}  // namespace nuvex::video::progress
