/*
 * Writes JSON dumps as text, with every value computed from the entry or format index, so the same
 * count always gives the same bytes. One function makes a playlist whose entries each carry three
 * formats from a shared helper; the other makes a single video whose formats vary by role, codec,
 * height and language. The text is pasted together without a JSON writer, so commas and closing
 * brackets are placed by hand.
 */
#include "synthetic_dumps.hpp"

#include <array>

#include <fmt/format.h>

namespace bench_tool_json {

namespace {

// One format as the tool prints it for a progressive or DASH stream.
void append_format(std::string& out, int entry, int f) {
  const bool video = f % 2 == 0;
  const int height = 144 * (f + 1);
  // Doubled braces come out as single ones. The fps, asr and channel values are passed as strings
  // but stand unquoted in the pattern, so they read as JSON numbers or null. The width is an
  // integer division: height 432 gives 768.
  out += fmt::format(
      R"({{"format_id":"{0}-{1}","format_note":"{2}p","ext":"{3}","protocol":"https","acodec":"{4}","vcodec":"{5}",)"
      R"("url":"https://media.example.test/v/{6}/{0}-{1}.{3}?expire=1700000000&sig=0a1b2c3d4e5f{6}","width":{7},"height":{2},)"
      R"("fps":{8},"tbr":{9}.25,"asr":{10},"filesize":{11},"quality":{1},"has_drm":false,"source_preference":-1,)"
      R"("audio_channels":{12},"dynamic_range":"SDR","container":"{3}_dash",)"
      R"("downloader_options":{{"http_chunk_size":10485760}},)"
      R"("http_headers":{{"User-Agent":"Mozilla/5.0 (X11; Linux x86_64) Firefox/115.0","Accept":"*/*"}},)"
      R"("video_ext":"{13}","audio_ext":"{14}","resolution":"{7}x{2}","aspect_ratio":1.78,"format":"{0}-{1} - {7}x{2}"}})",
      video ? "dash-video" : "dash-audio", f, height, video ? "mp4" : "m4a", video ? "none" : "mp4a.40.2",
      video ? "avc1.64001f" : "none", entry, height * 16 / 9, video ? "25" : "null", 100 + f * 350, video ? "null" : "44100",
      1000000 + entry * 7 + f, video ? "null" : "2", video ? "mp4" : "none", video ? "none" : "m4a");
}

}  // namespace

std::string synthetic_playlist(int entries) {
  std::string out = R"({"id":"PL0123456789","title":"A long playlist","_type":"playlist","extractor":"example:playlist",)"
                    R"("webpage_url":"https://media.example.test/playlist?list=PL0123456789","uploader":"Someone","entries":[)";
  for (int i = 0; i < entries; ++i) {
    if (i > 0) out += ',';
    // Leaves the formats array and the entry object open for the loop below to fill and close. The
    // id is padded to seven digits, so entry 42 is vid0000042, and the duration runs from 60 to
    // 3659 s before it starts over.
    out += fmt::format(
        R"({{"_type":"url","ie_key":"Example","id":"vid{0:07}","url":"https://media.example.test/watch?v=vid{0:07}",)"
        R"("title":"Episode {0} of the long playlist","description":"The {0}th episode, with a description of some length that the tool passes on as it is.",)"
        R"("duration":{1},"channel_id":"UC0123456789","channel":"Someone","view_count":{2},"live_status":"not_live",)"
        R"("thumbnails":[{{"url":"https://img.example.test/vi/vid{0:07}/hq.jpg","height":360,"width":480}},)"
        R"({{"url":"https://img.example.test/vi/vid{0:07}/max.jpg","height":720,"width":1280,"preference":1}}],"formats":[)",
        i, 60 + i % 3600, i * 31);
    for (int f = 0; f < 3; ++f) {
      if (f > 0) out += ',';
      append_format(out, i, f);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

std::string synthetic_video(int formats) {
  constexpr std::array<int, 8> kHeights{144, 240, 360, 480, 720, 1080, 1440, 2160};
  constexpr std::array<const char*, 3> kVideoCodecs{"avc1.640028", "vp09.00.40.08", "av01.0.08M.08"};
  constexpr std::array<const char*, 4> kAudioCodecs{"mp4a.40.2", "opus", "vorbis", "ac-3"};
  std::string out = R"({"id":"many","title":"A video of many streams","duration":3723.5,"webpage_url":"https://media.example.test/watch?v=many",)"
                    R"("extractor":"example","thumbnail":"https://img.example.test/many.jpg","formats":[)";
  for (int f = 0; f < formats; ++f) {
    if (f > 0) out += ',';
    // Every ten formats hold six video only, one muxed and three audio, so 300 formats give 180,
    // 30 and 90.
    const int role = f % 10;  // 0 to 5 video only, 6 muxed, 7 to 9 audio
    // The fields both shapes share are formatted first and then inserted as an argument. fmt does
    // not parse an argument as a pattern, so the braces of the headers object need no second
    // doubling.
    const std::string common = fmt::format(
        R"("format_id":"{0}{1}","protocol":"{2}","url":"https://media.example.test/s/{0}{1}?sig=0a1b2c",)"
        R"("http_headers":{{"User-Agent":"Mozilla/5.0 (X11; Linux x86_64) Firefox/115.0","Accept":"*/*"}},)"
        R"("language":"{3}","language_preference":{4},"filesize":{5})",
        role < 6 ? "v" : role == 6 ? "m" : "a", f, f % 4 == 3 ? "m3u8_native" : "https", f % 3 == 0 ? "en" : "de", f % 3 == 0 ? 10 : -1,
        1000000 + f * 4099);
    if (role < 7) {
      // Each group of ten starts one step further up the height list and wraps at its end. Format
      // 23 has role 3 in group 2, so index 5 gives 1080 and a width of 1920; being odd, it is
      // webm, and 23 % 3 = 2 picks the av01 codec.
      const int height = kHeights[static_cast<std::size_t>(f / 10 + role) % kHeights.size()];
      out += fmt::format(
          R"({{{0},"ext":"{1}","vcodec":"{2}","acodec":"{3}","width":{4},"height":{5},"fps":{6},"tbr":{7}.5,)"
          R"("dynamic_range":"{8}","format_note":"{5}p","video_ext":"{1}","audio_ext":"{9}"}})",
          common, role == 6 ? "mp4" : f % 2 ? "webm" : "mp4", kVideoCodecs[static_cast<std::size_t>(f) % kVideoCodecs.size()],
          role == 6 ? "mp4a.40.2" : "none", height * 16 / 9, height, f % 5 == 0 ? 60 : 30, 200 + f * 13,
          f % 7 == 0 ? "HDR10" : "SDR", role == 6 ? "m4a" : "none");
    } else {
      // The different divisors mix the properties: format 77 is webm with opus (77 % 4 = 1) at abr
      // 125, and as a multiple of 11 it gets the DRC note.
      out += fmt::format(R"({{{0},"ext":"{1}","vcodec":"none","acodec":"{2}","abr":{3},"asr":48000,"audio_channels":2,)"
                         R"("format_note":"{4}","resolution":"audio only","video_ext":"none","audio_ext":"{1}"}})",
                         common, f % 2 ? "webm" : "m4a", kAudioCodecs[static_cast<std::size_t>(f) % kAudioCodecs.size()], 48 + f % 200,
                         f % 11 == 0 ? "medium, DRC" : "medium");
    }
  }
  out += "]}";
  return out;
}

}  // namespace bench_tool_json
