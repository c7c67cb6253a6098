#include "nuvex-video/process/line_splitter.hpp"

namespace nuvex::video::process {

void LineSplitter::feed(std::string_view chunk, const LineSink& sink) {
  while (!chunk.empty()) {
    const auto end = chunk.find('\n');
    const std::string_view piece = chunk.substr(0, end);
    if (end == std::string_view::npos && partial_.size() + piece.size() < max_line_) {
      partial_.append(piece);
      return;
    }
    if (end == std::string_view::npos) {
      const std::size_t room = max_line_ - partial_.size();
      partial_.append(piece.substr(0, room));
      sink(partial_);
      partial_.clear();
      chunk.remove_prefix(room);
      continue;
    }
    if (partial_.empty()) {
      sink(piece);
    } else {
      partial_.append(piece);
      sink(partial_);
      partial_.clear();
    }
    chunk.remove_prefix(end + 1);
  }
}

void LineSplitter::finish(const LineSink& sink) {
  if (partial_.empty()) return;
  sink(partial_);
  partial_.clear();
}

}  // namespace nuvex::video::process
