#pragma once

#include <filesystem>

// Keeping the tools folder tidy: what interrupted installs and replaced programs left, and the
// unpacked yt-dlp builds the install record no longer names. Removal failures are ignored (the
// entry stays for a later run).
namespace nuvex::video::tools {

// With a valid record naming an existing regular file {tools}/{dir}/{exe}: removes the single
// yt-dlp program and every folder (not a link) named "yt-dlp-..." other than `dir`. Without one,
// nothing.
void prune_old_ytdlp_installs(const std::filesystem::path& tools_folder);

// Once at start, before any install: removes every entry whose name holds ".old-", and every
// ".….part" (at least five characters), folders with their contents; then prunes. A folder that
// cannot be listed (not there yet) is left alone, and then nothing is pruned.
void cleanup_tool_leftovers(const std::filesystem::path& tools_folder);

}  // namespace nuvex::video::tools
