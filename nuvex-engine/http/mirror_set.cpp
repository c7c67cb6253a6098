/*
 * Decides which address each worker downloads from and remembers what was learned about every
 * source. A mirror enters the rotation once `mark_verified` is called for it, leaves it for a
 * while after `reject_mirror`, and returns by itself when the time is up. Mirrors are added in the
 * constructor alone and never removed, so an index in a SourceId stays valid for the life of the
 * set. One mutex guards the addresses and mirror states.
 */
#include "nuvex-engine/http/mirror_set.hpp"

#include "nuvex-engine/http/detail/url.hpp"

namespace nuvex::engine::http {

MirrorSet::MirrorSet(std::string primary, std::optional<std::string> primary_final,
                               const std::vector<std::string>& mirrors, Clock clock)
    : clock_(std::move(clock)), primary_(std::move(primary)), primary_final_(std::move(primary_final)) {
  mirrors_.reserve(mirrors.size());
  for (const std::string& m : mirrors) mirrors_.push_back(MirrorSource{m, std::nullopt, std::nullopt, false});
}

SourcePick MirrorSet::pick(std::uint32_t worker) const {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  std::vector<std::size_t> eligible;
  for (std::size_t i = 0; i < mirrors_.size(); ++i) {
    const MirrorSource& m = mirrors_[i];
    // A rejection lapses by comparison with the clock, so nothing has to clear it.
    if (m.verified && (!m.rejected_until || *m.rejected_until <= now)) eligible.push_back(i);
  }
  const std::size_t n = 1 + eligible.size();
  // Slot 0 is the primary. With two eligible mirrors n is 3: worker 2 takes the second mirror,
  // worker 3 wraps to the primary and worker 4 to the first mirror.
  const std::size_t i = worker < n ? worker : worker % n;
  if (i == 0) {
    if (primary_final_) return SourcePick{SourceId::primary(), *primary_final_, true};
    return SourcePick{SourceId::primary(), primary_, false};
  }
  // Translates the slot into an index of `mirrors_`, because ineligible mirrors are skipped in the
  // rotation but keep their index.
  const std::size_t index = eligible[i - 1];
  const MirrorSource& m = mirrors_[index];
  if (m.final_url) return SourcePick{SourceId::mirror(index), *m.final_url, true};
  return SourcePick{SourceId::mirror(index), m.url, false};
}

bool MirrorSet::is_own_source(const std::string& url) const {
  const auto origin = detail::origin_of(url);
  // Needed before the comparisons: two absent origins compare equal, so an unparsable URL would
  // match an unparsable source.
  if (!origin) return false;
  std::lock_guard lock(mutex_);
  if (detail::origin_of(primary_) == origin) return true;
  for (const MirrorSource& m : mirrors_) {
    // Only the mirror's own address counts, not its remembered final one, so a redirect to another
    // host does not make that host an own source.
    if (detail::origin_of(m.url) == origin) return true;
  }
  return false;
}

bool MirrorSet::is_primary_origin(const std::string& url) const {
  const auto origin = detail::origin_of(url);
  if (!origin) return false;
  std::lock_guard lock(mutex_);
  return detail::origin_of(primary_) == origin;
}

std::vector<std::string> MirrorSet::mirror_urls() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(mirrors_.size());
  for (const MirrorSource& m : mirrors_) out.push_back(m.url);
  return out;
}

std::string MirrorSet::primary_url() const {
  std::lock_guard lock(mutex_);
  return primary_;
}

std::optional<std::string> MirrorSet::primary_final_url() const {
  std::lock_guard lock(mutex_);
  return primary_final_;
}

std::size_t MirrorSet::mirror_count() const {
  std::lock_guard lock(mutex_);
  return mirrors_.size();
}

std::vector<MirrorSource> MirrorSet::mirrors() const {
  std::lock_guard lock(mutex_);
  return mirrors_;
}

void MirrorSet::remember_final_url(SourceId source, const std::string& url) {
  std::lock_guard lock(mutex_);
  if (source.is_primary()) {
    // An address equal to the source's own is not stored, which keeps `is_final` in a pick meaning
    // a real redirect target.
    if (url != primary_) primary_final_ = url;
    return;
  }
  if (*source.mirror_index >= mirrors_.size()) return;
  MirrorSource& m = mirrors_[*source.mirror_index];
  if (url != m.url) m.final_url = url;
}

void MirrorSet::forget_final_url(SourceId source) {
  std::lock_guard lock(mutex_);
  if (source.is_primary()) {
    primary_final_.reset();
  } else if (*source.mirror_index < mirrors_.size()) {
    mirrors_[*source.mirror_index].final_url.reset();
  }
}

void MirrorSet::reject_mirror(SourceId source) {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  // The primary cannot be set aside, so `pick` has a source even when each mirror is rejected.
  // Testing it first also guards the dereference of the empty index.
  if (source.is_primary() || *source.mirror_index >= mirrors_.size()) return;
  mirrors_[*source.mirror_index].rejected_until = now + kRejectFor;
}

void MirrorSet::mark_verified(std::size_t mirror, const std::optional<std::string>& final_url) {
  std::lock_guard lock(mutex_);
  if (mirror >= mirrors_.size()) return;
  MirrorSource& m = mirrors_[mirror];
  m.verified = true;
  m.final_url = final_url && *final_url != m.url ? final_url : std::nullopt;
}

void MirrorSet::replace_primary(std::string url, const std::optional<std::string>& final_url) {
  std::lock_guard lock(mutex_);
  // Compared before `url` is moved from on the next line. The old final address never survives a
  // new primary.
  primary_final_ = final_url && *final_url != url ? final_url : std::nullopt;
  primary_ = std::move(url);
}

}  // namespace nuvex::engine::http
