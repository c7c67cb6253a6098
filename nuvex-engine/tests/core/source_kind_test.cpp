/*
 * Checks how a URL and a transfer shape select a source kind, what the kind descriptors contain,
 * and how the registry answers when it has no usable transfer for a kind. The scheme table drives
 * one parameterized test that expects either a kind or an exact InvalidUrl error. The descriptor
 * test then ties ids, job kinds, resume kinds and shapes together, and the registry test goes from
 * an empty registry to refused and accepted factories.
 */
#include <gtest/gtest.h>

#include <string>

#include "nuvex-engine/core/source_kind.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"

namespace nuvex::engine::core {
namespace {

using records::EngineError;

struct SchemeRow {
  const char* name;
  TransferShape shape;
  const char* url;
  std::optional<SourceKindId> kind;  // none: refused with `refusal`
  const char* scheme;
  const char* refusal = "";  // the InvalidUrl text when no kind serves the URL
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SchemeRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const SchemeRow& r, std::ostream* os) { *os << r.name; }

class SourceKindSchemes : public ::testing::TestWithParam<SchemeRow> {};

TEST_P(SourceKindSchemes, TheKindServingTheSchemeOrTheOneRefusal) {
  const SchemeRow& r = GetParam();
  auto found = source_kind_for(r.shape, r.url);
  // A row without a kind expects a refusal, and the whole error is compared, so a change of
  // wording in the message fails the row as well.
  if (r.kind) {
    ASSERT_TRUE(found) << records::debug_text(found.error());
    EXPECT_EQ((*found)->id, *r.kind);
    EXPECT_TRUE((*found)->serves(r.scheme));
  } else {
    EXPECT_EQ(found.error(), EngineError::invalid_url(r.refusal));
  }
}

// The shape takes part in the choice: an https URL gives Http when segmented and Stream when
// streamed, while ftp is served as segmented but refused as a stream. The row names become test
// names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceKindSchemes,
    ::testing::Values(SchemeRow{"http", TransferShape::Segmented, "http://a/f", SourceKindId::Http, "http"},
                      SchemeRow{"https", TransferShape::Segmented, "https://a/f", SourceKindId::Http, "https"},
                      SchemeRow{"ftp", TransferShape::Segmented, "ftp://a/f", SourceKindId::Ftp, "ftp"},
                      SchemeRow{"ftps", TransferShape::Segmented, "ftps://a/f", SourceKindId::Ftp, "ftps"},
                      SchemeRow{"sftp", TransferShape::Segmented, "sftp://a/f", std::nullopt, "sftp",
                                R"(unsupported scheme sftp: "sftp://a/f")"},
                      SchemeRow{"ftpx", TransferShape::Segmented, "ftpx://a/f", std::nullopt, "ftpx",
                                R"(unsupported scheme ftpx: "ftpx://a/f")"},
                      SchemeRow{"no_colon", TransferShape::Segmented, "a/f", std::nullopt, "",
                                R"(relative URL without a base: "a/f")"},
                      SchemeRow{"stream_https", TransferShape::Stream, "https://a/m.m3u8", SourceKindId::Stream, "https"},
                      SchemeRow{"stream_http", TransferShape::Stream, "http://a/m.mpd", SourceKindId::Stream, "http"},
                      SchemeRow{"stream_ftp", TransferShape::Stream, "ftp://a/m.m3u8", std::nullopt, "ftp",
                                R"(unsupported scheme ftp: "ftp://a/m.m3u8")"},
                      SchemeRow{"stream_file", TransferShape::Stream, "file:///m.m3u8", std::nullopt, "file",
                                R"(unsupported scheme file: "file:///m.m3u8")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceKinds, EachDescriptorKnowsItsJobKindAndResumeKind) {
  struct Row {
    SourceKindId id;
    JobKind job;
    records::ResumeKind resume;
    TransferShape shape;
  };
  const Row rows[] = {{SourceKindId::Http, JobKind::Http, records::ResumeKind::Http, TransferShape::Segmented},
                      {SourceKindId::Ftp, JobKind::Ftp, records::ResumeKind::Ftp, TransferShape::Segmented},
                      {SourceKindId::Stream, JobKind::Media, records::ResumeKind::Media, TransferShape::Stream}};
  // Comparing the counts first makes a newly added kind fail here until it gets a row of its own.
  ASSERT_EQ(source_kinds().size(), std::size(rows));
  for (const Row& row : rows) {
    const SourceKind& kind = source_kind(row.id);
    EXPECT_EQ(kind.job_kind, row.job) << kind.name;
    EXPECT_EQ(kind.resume_kind, row.resume) << kind.name;
    EXPECT_EQ(kind.shape, row.shape) << kind.name;
    // Compares addresses, not contents: looking up by job kind must lead to the very descriptor
    // that the lookup by id returned. This is why `kind` is a reference and not a copy.
    EXPECT_EQ(&source_kind_of(row.job), &kind) << kind.name;
  }
  EXPECT_TRUE(source_kind(SourceKindId::Http).can.ranges);
  EXPECT_TRUE(source_kind(SourceKindId::Http).can.mirrors);
  EXPECT_FALSE(source_kind(SourceKindId::Stream).can.address_change);
}

TEST(SourceKindRegistry, AKindWithoutATransferAndAFactoryOfTheWrongShapeAreRefused) {
  SourceKindRegistry registry;
  EXPECT_EQ(registry.segmented(source_kind(SourceKindId::Http)).error(),
            EngineError::internal("no transfer for HTTP downloads"));
  EXPECT_EQ(registry.stream(source_kind(SourceKindId::Stream)).error(),
            EngineError::internal("no transfer for stream downloads"));
  // The factory type carries the shape. Stream is not a segmented kind and Ftp is not a stream
  // kind, so both installs return false.
  EXPECT_FALSE(registry.install(SourceKindId::Stream, SegmentedFactory([] { return nullptr; })));
  EXPECT_FALSE(registry.install(SourceKindId::Ftp, StreamFactory([] { return nullptr; })));
  // A factory that makes nothing counts as none.
  ASSERT_TRUE(registry.install(SourceKindId::Ftp, SegmentedFactory([] { return nullptr; })));
  // The install itself succeeded, so the null result shows up only when a transfer is asked for,
  // with the same form of message as for a kind that has no factory.
  EXPECT_EQ(registry.segmented(source_kind(SourceKindId::Ftp)).error(),
            EngineError::internal("no transfer for FTP downloads"));
}

}  // namespace
}  // namespace nuvex::engine::core
