/*
 * Lets a job look into a running segmented transfer while sharing ownership of the table and the
 * writer, so both live as long as the view does. Two of the queries read the table directly, while
 * the flushed one needs a writer that is still open.
 */
#include "nuvex-engine/segmented/table_source.hpp"

#include <utility>

#include "nuvex-engine/segmented/segment_view.hpp"

namespace nuvex::engine::segmented {

namespace {

class TableSource final : public core::SegmentedSource {
 public:
  TableSource(std::shared_ptr<SegmentTable> table, std::shared_ptr<SegmentWriter> writer)
      : table_(std::move(table)), writer_(std::move(writer)) {}

  Result<core::SourceProgress> progress() const override {
    // Three separate table reads: while workers record blocks, the counts can be newer than the
    // segment list beside them.
    core::SourceProgress out;
    out.segments = progress_view(table_->segments());
    out.downloaded = table_->downloaded();
    out.refetched = table_->refetched();
    return out;
  }

  Result<std::vector<SegmentState>> written_segments() const override { return table_->resume_segments(); }

  Result<std::vector<SegmentState>> flushed_segments() const override {
    auto sender = writer_->sender();  // fails once the writer is closed
    if (!sender) return std::unexpected(sender.error());
    return sender->checkpoint(true);
  }

 private:
  std::shared_ptr<SegmentTable> table_;
  std::shared_ptr<SegmentWriter> writer_;
};

}  // namespace

std::shared_ptr<core::SegmentedSource> make_table_source(std::shared_ptr<SegmentTable> table,
                                                       std::shared_ptr<SegmentWriter> writer) {
  return std::make_shared<TableSource>(std::move(table), std::move(writer));
}

}  // namespace nuvex::engine::segmented
