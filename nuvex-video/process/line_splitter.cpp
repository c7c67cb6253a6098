#include "nuvex-video/process/line_splitter.hpp"

#include <algorithm>

namespace nuvex::video::process {

void LineSplitter::feed(std::string_view chunk, const LineSink& sink) {
  while (!chunk.empty()) {
    const auto end = chunk.find('\n');
    std::string_view piece = chunk.substr(0, end);  // the current line's bytes in this chunk
    while (!piece.empty()) {
      // A full piece goes only once more of its line comes, so a line of exactly the limit
      // stays one piece whatever the chunks.
      if (partial_.size() == max_line_) {
        sink(partial_);
        partial_.clear();
      }
      const std::size_t taken = std::min(max_line_ - partial_.size(), piece.size());
      partial_.append(piece.substr(0, taken));
      piece.remove_prefix(taken);
    }
    if (end == std::string_view::npos) return;
    sink(partial_);
    partial_.clear();
    chunk.remove_prefix(end + 1);
  }
}

void LineSplitter::finish(const LineSink& sink) {
  if (partial_.empty()) return;
  sink(partial_);
  partial_.clear();
}

}  // namespace nuvex::video::process
