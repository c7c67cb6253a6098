#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "app/commands/families/common_args.hpp"
#include "app/commands/families/families.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/placement/extension.hpp"

// Sounds: the pages play every sound themselves; they read a sound file the user chose through
// the back end, which hands out only a file that the settings name.
namespace nuvex::app::commands {

namespace {

// The largest sound file handed out: 8 MiB.
constexpr std::uint64_t kSoundFileLimit = 8ULL * 1024 * 1024;
constexpr std::array<std::string_view, 8> kAudioExtensions{"wav", "mp3", "ogg", "oga", "m4a", "aac", "flac", "opus"};

struct PlaySoundArgs {
  std::string kind;
  std::optional<std::string> complete_sound;
};
constexpr auto json_record(std::type_identity<PlaySoundArgs>) {
  using A = PlaySoundArgs;
  return json::record<A>("PlaySoundArgs", json::field("kind", &A::kind), json::field("completeSound", &A::complete_sound));
}

std::string system_text(int code) { return std::generic_category().message(code); }

// The file's bytes, checked after the settings' choice: its size following links, then its content.
Handled<RawBytes> read_chosen_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(system_text(errno));
  if (static_cast<std::uint64_t>(st.st_size) > kSoundFileLimit) return std::unexpected(std::string("the sound file is too large"));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(system_text(errno));
  RawBytes out;
  std::uint8_t buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      return std::unexpected(system_text(code));
    }
    if (n == 0) break;
    // A file that grew past the limit since it was measured is refused all the same.
    if (out.bytes.size() + static_cast<std::size_t>(n) > kSoundFileLimit) {
      ::close(fd);
      return std::unexpected(std::string("the sound file is too large"));
    }
    out.bytes.insert(out.bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

Handled<RawBytes> read_sound_file(CommandContext& c, const PathArgs& a) {
  const core::settings::Sounds sounds = c.core->settings().sounds;
  const bool chosen = a.path == sounds.custom_complete || a.path == sounds.custom_failed || a.path == sounds.custom_queue;
  if (text::trim(a.path).empty() || !chosen) return std::unexpected(std::string("not a chosen sound file"));
  auto extension = core::manager::placement::lowercase_extension(a.path);
  if (!extension || std::find(kAudioExtensions.begin(), kAudioExtensions.end(), *extension) == kAudioExtensions.end()) {
    return std::unexpected(std::string("not an audio file"));
  }
  auto read = c.app.blocking_pool().run([path = a.path] { return read_chosen_file(path); });
  if (!read) return std::unexpected(std::move(read.error()));
  return std::move(*read);
}

Handled<NoValue> play_sound(CommandContext&, const PlaySoundArgs&) { return NoValue{}; }

constexpr CommandDescriptor kSoundCommands[] = {
    command<&play_sound>("play_sound", Runs::async),
    command<&read_sound_file>("read_sound_file", Runs::async),
};

}  // namespace

std::span<const CommandDescriptor> sound_commands() { return kSoundCommands; }

}  // namespace nuvex::app::commands
