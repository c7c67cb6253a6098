/*
 * Turns a chapter list and a segment list into one timeline without overlaps. Each start and end
 * becomes a cut point, the cut points are sorted and thinned, and every interval between
 * neighbours is named by what covers its middle: segments first, then a chapter, else nothing.
 * Neighbouring intervals with the same key are joined before the result is built, so one chapter
 * split by a segment comes out as two entries with the same title.
 */
#include "nuvex-video/sponsorblock/sponsor_chapters.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace nuvex::video::sponsorblock {
namespace {

constexpr double kTolerance = 0.001;

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kLabels{{
    {"sponsor", "Sponsor"},
    {"selfpromo", "Unpaid/Self Promotion"},
    {"interaction", "Interaction Reminder"},
    {"intro", "Intermission/Intro Animation"},
    {"outro", "Endcards/Credits"},
    {"preview", "Preview/Recap"},
    {"hook", "Hook/Greetings"},
    {"filler", "Filler Tangent"},
    {"music_offtopic", "Non-Music Section"},
    {"poi_highlight", "Highlight"},
    {"chapter", "Chapter"},
}};

// The larger of the two, a NaN candidate passed over.
double max_of(double so_far, double candidate) { return std::isnan(candidate) ? so_far : std::max(so_far, candidate); }

// An interval under construction; the key tells its source and decides joining, and is dropped
// from the result.
struct Piece {
  std::string key;
  std::string title;
  double start = 0;
  double end = 0;
};

}  // namespace

std::string sponsor_category_label(std::string_view category) {
  for (const auto& [id, label] : kLabels) {
    if (id == category) return std::string(label);
  }
  return std::string(category);
}

std::vector<std::string> segment_labels_at(const std::vector<SponsorSegment>& segments, double time) {
  std::vector<std::string> labels;
  for (const SponsorSegment& segment : segments) {
    if (segment.start <= time && time < segment.end) labels.push_back(sponsor_category_label(segment.category));
  }
  return labels;
}

std::vector<records::Chapter> merge_sponsor_chapters(const std::vector<records::Chapter>& chapters,
                                                     const std::vector<SponsorSegment>& segments,
                                                     std::optional<double> duration) {
  if (segments.empty()) return chapters;
  // Starts at 0 and only grows, so the clamp below never gets an upper limit under its lower one;
  // a negative or NaN duration counts as 0.
  double end = 0;
  if (duration) {
    end = max_of(0, *duration);
  } else {
    for (const records::Chapter& chapter : chapters) end = max_of(end, chapter.end);
  }
  for (const SponsorSegment& segment : segments) end = max_of(end, segment.end);

  // Every clamped time; NaN (which clamp would keep) counts as 0.
  const auto clamped = [end](double t) { return std::isnan(t) ? 0.0 : std::clamp(t, 0.0, end); };
  std::vector<double> bounds{0, end};
  for (const records::Chapter& chapter : chapters) {
    bounds.push_back(clamped(chapter.start));
    bounds.push_back(clamped(chapter.end));
  }
  for (const SponsorSegment& segment : segments) {
    bounds.push_back(clamped(segment.start));
    bounds.push_back(clamped(segment.end));
  }
  std::sort(bounds.begin(), bounds.end());
  std::vector<double> kept;
  // The distance is measured from the last kept value, not the previous one: 10, 10.0006, 10.0012
  // keeps 10 and 10.0012.
  for (double b : bounds) {
    if (kept.empty() || std::abs(b - kept.back()) >= kTolerance) kept.push_back(b);
  }

  std::vector<Piece> pieces;
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    const double a = kept[i];
    const double b = kept[i + 1];
    if (b - a < kTolerance) continue;
    // Cut points lie at the interval's ends, so one probe in the middle stands for all of it.
    const double middle = (a + b) * 0.5;
    Piece piece{"gap", "", a, b};
    std::vector<std::string> labels = segment_labels_at(segments, middle);
    // Only adjacent equal labels collapse: two sponsor segments over each other give "Sponsor"
    // once.
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
    if (!labels.empty()) {
      piece.title = "[SponsorBlock]: ";
      for (std::size_t k = 0; k < labels.size(); ++k) piece.title += (k ? ", " : "") + labels[k];
      piece.key = "sb:" + piece.title;
    } else {
      // Where chapters overlap, the first in the list wins. The index in the key keeps two
      // chapters with equal titles apart.
      for (std::size_t c = 0; c < chapters.size(); ++c) {
        if (chapters[c].start <= middle && middle < chapters[c].end) {
          piece.title = chapters[c].title;
          piece.key = "ch:" + std::to_string(c);
          break;
        }
      }
    }
    // Sponsor segments 10-20 and 20-30 become one piece 10-30 here.
    if (!pieces.empty() && pieces.back().key == piece.key && std::abs(pieces.back().end - a) < kTolerance) {
      pieces.back().end = b;
    } else {
      pieces.push_back(std::move(piece));
    }
  }
  std::vector<records::Chapter> merged;
  merged.reserve(pieces.size());
  for (Piece& piece : pieces) merged.push_back({piece.start, piece.end, std::move(piece.title)});
  return merged;
}

}  // namespace nuvex::video::sponsorblock
