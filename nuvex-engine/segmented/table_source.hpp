#pragma once

#include <memory>

#include "nuvex-engine/core/job/job_source.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"

namespace nuvex::engine::segmented {

// The job's view of a segmented transfer (installed with JobHandle::set_source): progress views
// and written ranges from the segment table, flushed checkpoints through the writer thread.
std::shared_ptr<core::SegmentedSource> make_table_source(std::shared_ptr<SegmentTable> table,
                                                       std::shared_ptr<SegmentWriter> writer);

}  // namespace nuvex::engine::segmented
