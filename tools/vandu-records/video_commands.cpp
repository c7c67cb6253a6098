// Video records: probe results, quality choices, output options and media descriptions; and the
// video tool's info record (`yt-dlp -J`) as the tolerant reader takes it.
#include "nuvex-video/records/media_info.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"
#include "tools/vandu-records/record_entry.hpp"

namespace nuvex::tools::records {
namespace {

namespace v = video::records;

// Ties each C++ type to the name it is listed under. The name is a separate string, so renaming a
// type leaves it as it was until the string is edited too. The array takes its size from the list,
// so a new record needs just one more line here.
constexpr RecordEntry kVideoEntries[] = {
    record_entry<v::Probe>("Probe"),
    record_entry<v::VideoInfo>("VideoInfo"),
    record_entry<v::PlaylistInfo>("PlaylistInfo"),
    record_entry<v::PlaylistEntry>("PlaylistEntry"),
    record_entry<v::Chapter>("Chapter"),
    record_entry<v::SubtitleTrack>("SubtitleTrack"),
    record_entry<v::SubtitleFormat>("SubtitleFormat"),
    record_entry<v::Format>("Format"),
    record_entry<v::FormatKind>("FormatKind"),
    record_entry<v::Choice>("Choice"),
    record_entry<v::ChoiceKind>("ChoiceKind"),
    record_entry<v::Container>("Container"),
    record_entry<v::AudioFormat>("AudioFormat"),
    record_entry<v::SponsorBlockOptions>("SponsorBlockOptions"),
    record_entry<v::SponsorBlockMode>("SponsorBlockMode"),
    record_entry<v::Section>("Section"),
    record_entry<v::OutputOptions>("OutputOptions"),
    record_entry<v::RequestContext>("RequestContext"),
    record_entry<v::MediaInfo>("MediaInfo"),
    record_entry<video::tool_json::RawInfo>("RawInfo"),
};

}  // namespace

// This family brings records but no commands, so its second member stays empty, where the url and
// ts families put theirs. The static is built once, on the first call, and the returned reference
// stays valid until the program exits.
const Family& family_video() {
  static const Family f{"video", {}, kVideoEntries};
  return f;
}

}  // namespace nuvex::tools::records
