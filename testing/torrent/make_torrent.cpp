/*
 * Builds torrent files by hand: the content is cut into pieces and hashed, the metadata is
 * bencoded, and the info hash is taken from the encoded info dictionary. Content comes from memory
 * or from disk, and both ways meet in assemble(). The files must be hashed in the order in which
 * they are listed, since pieces run across file borders. The same in-memory content can also be
 * written to disk for a seeder, and a magnet link made from the hash.
 */
#include "testing/torrent/make_torrent.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "testing/fixtures/sha256.hpp"

namespace nuvex::testing::torrent {
namespace {

// The length counts bytes: "name" becomes "4:name", and the number 5 below becomes "i5e".
std::string bstring(const std::string& s) { return std::to_string(s.size()) + ":" + s; }
std::string bint(std::uint64_t n) { return "i" + std::to_string(n) + "e"; }

// Returns the 20 raw bytes, not hex. They may include zero bytes, so the string is built with an
// explicit size.
std::string sha1(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha1(), nullptr);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

// Hashes a stream of bytes piece by piece.
class PieceHasher {
 public:
  explicit PieceHasher(std::uint32_t piece_size) : piece_size_(piece_size) {}
  // Fills the current piece across calls. With a piece size of 4, adding 3 bytes and then 6 takes
  // 1 to complete the first piece, 4 for the second, and leaves 1 waiting. The piece size must be
  // above zero, or the loop would take nothing and not end.
  void add(const char* data, std::size_t size) {
    while (size > 0) {
      std::size_t take = std::min<std::size_t>(size, piece_size_ - current_.size());
      current_.append(data, take);
      data += take;
      size -= take;
      if (current_.size() == piece_size_) flush();
    }
  }
  // The last piece may be shorter than the others. Empty content gives no hash at all.
  std::string finish() {
    if (!current_.empty()) flush();
    return hashes_;
  }

 private:
  void flush() {
    hashes_ += sha1(current_);
    current_.clear();
  }
  std::uint32_t piece_size_;
  std::string current_;
  std::string hashes_;
};

struct FileEntry {
  std::vector<std::string> path;
  std::uint64_t length = 0;
};

MadeTorrent assemble(const std::string& name, bool single, const std::vector<FileEntry>& files,
                     const std::string& pieces, const MakeTorrentOptions& options) {
  // Keys of a bencoded dictionary in byte order.
  std::string info = "d";
  if (!single) {
    info += "5:filesl";
    for (const auto& f : files) {
      // A file a/b of 3 bytes becomes "d6:lengthi3e4:pathl1:a1:bee", where the last two letters
      // close the path list and the file's dictionary.
      info += "d6:length" + bint(f.length) + "4:pathl";
      for (const auto& part : f.path) info += bstring(part);
      info += "ee";
    }
    info += "e";
  } else {
    info += "6:length" + bint(files.front().length);
  }
  info += "4:name" + bstring(name);
  // This key sorts before "pieces" because a space is a lower byte than "s".
  info += "12:piece length" + bint(options.piece_size);
  info += "6:pieces" + bstring(pieces);
  // The flag sits inside the info dictionary, so setting it changes the info hash.
  if (options.private_flag) info += "7:private" + bint(1);
  info += "e";
  std::string out = "d";
  if (!options.trackers.empty()) {
    out += "8:announce" + bstring(options.trackers.front());
    out += "13:announce-listl";
    // Each tracker gets a list of its own, which makes it a separate tier.
    for (const auto& t : options.trackers) out += "l" + bstring(t) + "e";
    out += "e";
  }
  out += "4:info" + info + "e";
  // The hash covers exactly the bytes embedded above. Trackers lie outside them, so the same
  // content keeps its hash whatever trackers are given.
  auto digest = sha1(info);
  return MadeTorrent{out, fixtures::to_hex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size())};
}

}  // namespace

MadeTorrent make_torrent(const TorrentContent& content, const MakeTorrentOptions& options) {
  PieceHasher hasher(options.piece_size);
  std::vector<FileEntry> files;
  for (const auto& f : content.files) {
    hasher.add(f.content.data(), f.content.size());
    files.push_back({f.path, f.content.size()});
  }
  return assemble(options.name.value_or(content.name), content.single_file, files, hasher.finish(), options);
}

std::expected<MadeTorrent, std::string> make_torrent_of_path(const std::filesystem::path& path,
                                                             const MakeTorrentOptions& options) {
  std::error_code ec;
  std::vector<std::filesystem::path> disk;
  std::vector<FileEntry> files;
  const bool single = std::filesystem::is_regular_file(path, ec);
  if (single) {
    disk.push_back(path);
    files.push_back({{path.filename().string()}, std::filesystem::file_size(path, ec)});
  } else {
    // A failing step ends the loop with ec set, so the check after it covers both opening and
    // walking the folder. A path that does not exist ends up there too.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
      if (it->is_regular_file()) disk.push_back(it->path());
    }
    if (ec) return std::unexpected("cannot list " + path.string() + ": " + ec.message());
    // Directory order is unspecified; sorting makes the same folder give the same torrent each
    // time.
    std::sort(disk.begin(), disk.end());
    for (const auto& p : disk) {
      FileEntry entry;
      for (const auto& part : std::filesystem::relative(p, path)) entry.path.push_back(part.string());
      entry.length = std::filesystem::file_size(p, ec);
      files.push_back(std::move(entry));
    }
  }
  if (files.empty()) return std::unexpected("no file in " + path.string());
  PieceHasher hasher(options.piece_size);
  std::vector<char> buffer(1 << 20);
  for (const auto& p : disk) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::unexpected("cannot read " + p.string());
    // The final read comes up short and ends the loop, but its bytes are still counted by
    // gcount(). A file of 1.5 MiB gives 1,048,576 and then 524,288 bytes.
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      hasher.add(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
  }
  auto name = path.filename().string();
  // A trailing slash leaves the file name empty: for "/tmp/x/" the parent is "/tmp/x", which gives
  // "x".
  if (name.empty()) name = path.parent_path().filename().string();
  return assemble(options.name.value_or(name), single, files, hasher.finish(), options);
}

std::expected<void, std::string> write_content(const std::filesystem::path& parent, const TorrentContent& content) {
  for (const auto& f : content.files) {
    auto target = parent;
    if (content.single_file) {
      target /= content.name;
    } else {
      target /= content.name;
      for (const auto& part : f.path) target /= part;
    }
    std::error_code ec;
    // The error code is not looked at, because a missing folder makes the stream below fail to
    // open and is reported there.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(f.content.data(), static_cast<std::streamsize>(f.content.size()));
    if (!out) return std::unexpected("cannot write " + target.string());
  }
  return {};
}

std::string magnet_of(const std::string& info_hash, std::optional<std::uint16_t> peer_port) {
  std::string link = "magnet:?xt=urn:btih:" + info_hash;
  // The peer address lets a client connect directly, without a tracker to find the seed.
  if (peer_port) link += "&x.pe=127.0.0.1:" + std::to_string(*peer_port);
  return link;
}

}  // namespace nuvex::testing::torrent
