// Colour analysis of a whole picture: clusters in quantised YUV, the backing
// cluster, background-like and foreground colours. All memory comes from the
// caller's work buffer.
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

// Limits for distance() values, which are sums of absolute Y, U and V differences. The tests are
// strict, so two colours exactly 40 apart stay separate.
constexpr int kMergeDistance = 40;
constexpr int kBackgroundYDistance = 51;
constexpr int kForegroundMergeDistance = 10;
constexpr int kLumaLevels = 8;
// A colour key is level << 16 | U << 8 | V, so the table has 8 * 65536 = 524288 entries. One mark
// bit per entry takes 16384 words, and one summary bit per such word takes 512 words.
constexpr int kHistogramEntries = kLumaLevels * 256 * 256;
constexpr int kMarkBits = 32;
constexpr int kMarkWords = kHistogramEntries / kMarkBits;
constexpr int kMarkSummaryWords = kMarkWords / kMarkBits;
constexpr int kGreyEntries = 260;
constexpr int kBrightLuma = 248;
constexpr int kDarkLuma = 6;
constexpr int kGreyChromaLow = 125;
constexpr int kGreyChromaHigh = 129;
constexpr int kLabelDark = 1;
constexpr int kLabelBright = 2;
constexpr int kFirstGreyLabel = 3;
// Labels 1 and 2 belong to the dark and bright greys. The other greys lie in luma 7..248, so they
// use at most 242 labels from 3 up and stay below this start. Label 0 is given to no pixel.
constexpr int kFirstColourLabel = 259;
constexpr int kGreyNodeChroma = 127;
constexpr int kGreyNodeYOffset = 3;
constexpr int kMinClusterCount = 30;
constexpr int kBackgroundChromaRange = 19;
constexpr int kDominanceMargin = 20;
constexpr int kNearSameTarget = 2;
constexpr int kCloseTarget = 3;
constexpr int kPlacementPenalty = 1000000;
constexpr int kCountMargin = 100;
constexpr int kMinCentreDistance = 6;

struct Entry {
  int32_t count;
  int32_t label;
};

// Result record of the core.
struct Result {
  uint8_t R;
  uint8_t G;
  uint8_t B;
  uint8_t spare;
  uint32_t count;
  uint32_t label;
};
static_assert(sizeof(Result) == 12);

int clamp_byte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

struct Yuv {
  int Y;
  int U;  // plus 128
  int V;  // plus 128
};

// Fixed-point conversion with 16 fraction bits; the shift rounds down, also for negative chroma.
// Pure red (255, 0, 0) gives Y 76, U -44 + 128 = 84 and V 127 + 128 = 255.
Yuv yuv_of(int R, int G, int B) {
  return {clamp_byte((R * 19595 + G * 38470 + B * 7471) >> 16),
          clamp_byte(((B * 32768 - R * 11059 - G * 21709) >> 16) + 128),
          clamp_byte(((R * 32768 - G * 27439 - B * 5329) >> 16) + 128)};
}

// The constants fold the 128 chroma offset into the sum: 11760768 is 128 * 91881 and 14864640 is
// 128 * 116130. Clamping is needed because quantised or averaged YUV can fall outside the RGB
// cube.
RGBVal rgb_of(int Y, int U, int V) {
  return {static_cast<uint8_t>(clamp_byte((Y * 65536 + V * 91881 - 11760768) >> 16)),
          static_cast<uint8_t>(clamp_byte((Y * 65536 - U * 22554 - V * 46802 + 8877568) >> 16)),
          static_cast<uint8_t>(clamp_byte((Y * 65536 + U * 116130 - 14864640) >> 16))};
}

int distance(const ColorNode& a, const ColorNode& b) {
  return std::abs(a.Y - b.Y) + std::abs(a.U - b.U) + std::abs(a.V - b.V);
}

// Adding n / 2 rounds to the nearest value instead of down. The products are 64-bit because a
// pixel count times 255 can exceed 32 bits. The caller must ensure n > 0.
uint8_t weighted(int a, int64_t na, int b, int64_t nb, int64_t n) {
  return static_cast<uint8_t>((a * na + b * nb + n / 2) / n);
}

// Count-weighted average of the colours, counts added.
void merge_node(ColorNode& into, const ColorNode& from) {
  const int64_t na = into.count;
  const int64_t nb = from.count;
  const int64_t n = na + nb;
  if (n > 0) {
    into.Y = weighted(into.Y, na, from.Y, nb, n);
    into.U = weighted(into.U, na, from.U, nb, n);
    into.V = weighted(into.V, na, from.V, nb, n);
  }
  // The flag and label of into are left as they were, so the absorbed node's pixels must be moved
  // separately with Labels::relabel.
  into.count = static_cast<int32_t>(n);
}

// Sorts the largest count first. The sort is stable, so nodes with equal counts keep the order in
// which build_nodes emitted them.
bool more_pixels(const ColorNode& a, const ColorNode& b) { return a.count > b.count; }

bool better_placement(const ColorNode& a, const ColorNode& b) { return a.placement < b.placement; }

void sort_by_count(ColorNode* nodes, int64_t n) { kromo::stable_sort(nodes, n, more_pixels); }

ColorNode empty_node() { return ColorNode{0, 0, 0, 0, 0, 0, 0, 0}; }

// Pixel labels, with merges recorded in a label forest when the work area has
// room for one (else every merge walks the pixels).
struct Labels {
  // Borrowed array of n labels, one per pixel in row order. With a forest, its values can be out
  // of date until flatten() runs.
  int* pixel;
  int64_t n;
  // Forest indexed by label, where a root is its own parent; null selects the slow mode. It must
  // cover every label in use and start with each label as its own parent.
  int32_t* parent;

  int32_t find(int32_t l) const {
    while (parent[l] != l) {
      // Halves the path on the way up by pointing the label at its grandparent, so later lookups
      // are shorter. It changes the array although the method is const.
      parent[l] = parent[parent[l]];
      l = parent[l];
    }
    return l;
  }

  void relabel(uint32_t from, uint32_t to) {
    const int32_t f = static_cast<int32_t>(from);
    const int32_t t = static_cast<int32_t>(to);
    if (f == t) return;
    if (parent != nullptr) {
      // A label that was already merged away keeps its first target, as in the slow mode, where no
      // pixel carries it any more. The target must not itself lead back to f, or the forest would
      // contain a cycle.
      if (parent[f] == f) parent[f] = t;
      return;
    }
    for (int64_t i = 0; i < n; ++i) {
      if (pixel[i] == f) pixel[i] = t;
    }
  }

  void flatten() {
    if (parent == nullptr) return;
    // Pixels then hold root labels, and the forest stays valid, so further merges may follow as
    // long as flatten() runs again before the labels are read.
    for (int64_t i = 0; i < n; ++i) pixel[i] = find(pixel[i]);
  }
};

// Stable in-place partition by rotation; returns the number kept in front.
template <typename Pred>
int64_t stable_partition(ColorNode* a, int64_t n, Pred keep) {
  if (n == 0) return 0;
  if (n == 1) return keep(a[0]) ? 1 : 0;
  const int64_t mid = n / 2;
  const int64_t left = stable_partition(a, mid, keep);
  const int64_t right = stable_partition(a + mid, n - mid, keep);
  // After the two recursive calls the range reads kept, rejected, kept, rejected. Exchanging the
  // middle two runs joins the kept ones without scratch memory and preserves the order on both
  // sides.
  kromo::rotate_left(a + left, a + mid, a + mid + right);
  return left + right;
}

// Fills every slot even when too few colours were found: with 2 found and 4 slots, slots 2 and 3
// repeat the second colour. With nothing found, all slots get none.
void fill_slots(ColorNode* out, int nOut, const ColorNode* found, int64_t nFound, const ColorNode& none) {
  for (int i = 0; i < nOut; ++i) {
    if (i < nFound) out[i] = found[i];
    else out[i] = nFound > 0 ? found[nFound - 1] : none;
  }
}

struct Placement {
  int64_t centreSum = 0;
  int minX = INT_MAX;
  int maxX = INT_MIN;
  int minY = INT_MAX;
  int maxY = INT_MIN;
};

// Rates a cluster from the pixels carrying its label; lower is better. Distance from the picture
// centre and spread raise the score, while strong chroma and many pixels lower it. The labels must
// be flattened first, or merged pixels would be missed.
int32_t score(const ColorNode& c, const int* labels, int width, int height) {
  const int32_t label = static_cast<int32_t>(c.label);
  const int64_t count = c.count > 0 ? c.count : 1;
  Placement p;
  for (int y = 0; y < height; ++y) {
    const int* row = labels + static_cast<int64_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] != label) continue;
      p.centreSum += std::abs(height / 2 - y) + std::abs(width / 2 - x);
      if (x < p.minX) p.minX = x;
      if (x > p.maxX) p.maxX = x;
      if (y < p.minY) p.minY = y;
      if (y > p.maxY) p.maxY = y;
    }
  }
  int64_t cd = p.centreSum / count;
  // A mean centre distance below 6 is replaced by 1000000, which adds 800000 to the score. A label
  // without pixels has a sum of 0 and lands here too.
  if (cd < kMinCentreDistance) cd = kPlacementPenalty;
  int64_t sp = 0;
  if (p.minX <= p.maxX) {
    // The reference point is half the box's extent, measured from the origin.
    const int px = (p.maxX - p.minX) / 2;
    const int py = (p.maxY - p.minY) / 2;
    int x0 = 0;
    int y0 = 0;
    int best = INT_MAX;
    for (int y = 0; y < height; ++y) {
      const int* row = labels + static_cast<int64_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        if (row[x] != label) continue;
        const int d = std::abs(px - x) + std::abs(py - y);
        // Picks the cluster's own pixel nearest to the reference point; on a tie the first in row
        // order stays. The spread is then the mean distance of the cluster's pixels to that pixel.
        if (d < best) {
          best = d;
          x0 = x;
          y0 = y;
        }
      }
    }
    int64_t spSum = 0;
    for (int y = 0; y < height; ++y) {
      const int* row = labels + static_cast<int64_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        if (row[x] == label) spSum += std::abs(y0 - y) + std::abs(x0 - x);
      }
    }
    sp = spSum / count;
  }
  const int chroma = std::abs(c.V - c.U) + std::abs(c.V - kGreyNodeChroma) + std::abs(c.U - kGreyNodeChroma);
  const int quarter = width / 4 > 1 ? width / 4 : 1;
  // The divisions are integer ones: below width 200 chroma has no effect. At width 400, U 100 and
  // V 160 give chroma 60 + 33 + 27 = 120, which subtracts 240, and 5000 pixels subtract 5000 / 100
  // = 50.
  const double value = 0.8 * static_cast<double>(cd) + 0.5 * static_cast<double>(sp) -
                       static_cast<double>(static_cast<int64_t>(width / 200) * chroma) -
                       static_cast<double>(c.count / quarter);
  // Converting a double outside the int32_t range is undefined behaviour, so the ends are handled
  // before the cast.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Reorders and merges cand in place, then fills all nFg slots of out. The result is the number of
// distinct colours found, which can be lower than nFg.
int found_fg(ColorNode* cand, int nCand, ColorNode* out, int nFg, Labels& labels, int width, int height,
             int dist) {
  if (nCand < 0) nCand = 0;
  if (nFg < 1) return 0;
  sort_by_count(cand, nCand);
  // With no more candidates than slots, nothing is merged or scored, and the candidates go out in
  // count order.
  if (nFg >= nCand) {
    fill_slots(out, nFg, cand, nCand, empty_node());
    return nCand;
  }
  int merged = 0;
  bool any = true;
  // Each merge moves the average of cand[i], which can bring an earlier rejected pair within
  // reach, so passes repeat until one merges nothing. This ends because every merge removes a
  // candidate.
  while (any) {
    any = false;
    for (int i = 0; i < nCand; ++i) {
      if (cand[i].count == 0) continue;
      for (int j = 0; j < nCand; ++j) {
        if (j == i || cand[j].count == 0 || distance(cand[i], cand[j]) >= dist) continue;
        merge_node(cand[i], cand[j]);
        labels.relabel(cand[j].label, cand[i].label);
        cand[j].count = 0;
        ++merged;
        any = true;
      }
    }
  }
  // score() compares raw pixel labels, so pending merges must be written to the pixels first.
  labels.flatten();
  // Absorbed candidates have count 0 and sink to the end, which leaves the survivors in the first
  // places.
  sort_by_count(cand, nCand);
  const int survivors = nCand - merged;
  // The count at the last wanted rank sets the bar. With nFg 2 and counts 500, 300 and 150, x is
  // 300, and 150 is below 300 - 100, so the third gets the penalty without being scored.
  const int x = cand[nFg - 1].count;
  for (int i = 0; i < survivors; ++i) {
    if (static_cast<int64_t>(cand[i].count) < static_cast<int64_t>(x) - kCountMargin) {
      cand[i].placement = kPlacementPenalty;
    } else {
      cand[i].placement = score(cand[i], labels.pixel, width, height);
    }
  }
  kromo::stable_sort(cand, survivors, better_placement);
  fill_slots(out, nFg, cand, survivors < nFg ? survivors : nFg, empty_node());
  return survivors < nFg ? survivors : nFg;
}

// Chooses which earlier node absorbs the last of m nodes; m must be at least 1. Node 0 is the
// fallback even if its flag differs, while the others need the same flag and a strictly smaller
// distance. The search stops early at a distance below 3.
int choose_target(const ColorNode* nodes, int m) {
  const ColorNode& last = nodes[m - 1];
  const int d0 = distance(last, nodes[0]);
  if ((d0 <= kNearSameTarget && last.flag == nodes[0].flag) || m - 1 < 2) return 0;
  int best = d0;
  int target = 0;
  for (int i = 1; i < m - 1; ++i) {
    if (nodes[i].flag != last.flag) continue;
    const int d = distance(last, nodes[i]);
    if (d >= best) continue;
    best = d;
    target = i;
    if (d < kCloseTarget) break;
  }
  return target;
}

// Returns 0, 1 or 2 for R, G or B if that channel exceeds both others by more than 20, else -1.
// (120, 90, 95) gives 0, but (110, 90, 90) gives -1 because the comparison is strict.
int dominant_channel(const RGBVal& c) {
  if (c.R > c.G + kDominanceMargin && c.R > c.B + kDominanceMargin) return 0;
  if (c.G > c.R + kDominanceMargin && c.G > c.B + kDominanceMargin) return 1;
  if (c.B > c.R + kDominanceMargin && c.B > c.G + kDominanceMargin) return 2;
  return -1;
}

// Grey nodes, flag 0, never qualify. A colour node qualifies through near chroma whatever its
// luma, or through sharing a dominant channel with the background.
bool background_like(const ColorNode& node, const YUVVal& bg, const RGBVal& bgRgb) {
  if (node.flag == 0) return false;
  if (std::abs(node.U - bg.U) <= kBackgroundChromaRange && std::abs(node.V - bg.V) <= kBackgroundChromaRange)
    return true;
  const int mine = dominant_channel(rgb_of(node.Y, node.U, node.V));
  return mine >= 0 && mine == dominant_channel(bgRgb);
}

// Averages the original pixels instead of converting the quantised cluster colour back. The packed
// order is B, G, R. An empty slot has label 0, which no pixel carries, so it gives black with
// count 0.
void average_of_label(const uint8_t* packed, const int* labels, int64_t n, const ColorNode& slot, Result& r) {
  const int32_t label = static_cast<int32_t>(slot.label);
  int64_t sum[3] = {0, 0, 0};
  int64_t found = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (labels[i] != label) continue;
    sum[0] += packed[3 * i + 2];
    sum[1] += packed[3 * i + 1];
    sum[2] += packed[3 * i];
    ++found;
  }
  const int64_t div = found > 0 ? found : 1;
  r.R = static_cast<uint8_t>(sum[0] / div);
  r.G = static_cast<uint8_t>(sum[1] / div);
  r.B = static_cast<uint8_t>(sum[2] / div);
  r.spare = 0;
  r.count = static_cast<uint32_t>(found);
  r.label = slot.label;
}

// Allocations since a mark are released together, newest first.
struct WorkMark {
  int64_t used;
  explicit WorkMark() : used(kromo::work_area().used) {}
  void release() const { kromo::work_area().used = used; }
};

template <typename T>
T* take(int64_t count) {
  // Guards the multiplication against overflow. A count of 0 still yields a non-null pointer while
  // a work area is open, so callers can treat null as failure even when nBg or nFg is 0.
  if (count < 0 || count > INT64_MAX / static_cast<int64_t>(sizeof(T))) return nullptr;
  return static_cast<T*>(kromo::work_alloc(count * static_cast<int64_t>(sizeof(T))));
}

ColorNode colour_node(int key, const Entry& e) {
  return ColorNode{static_cast<uint8_t>((key >> 16) * 32), static_cast<uint8_t>((key >> 8) & 255),
                   static_cast<uint8_t>(key & 255), 1, e.count, 0, static_cast<uint32_t>(e.label), 0};
}

// Marks a colour table entry as in use; true on its first use since the marks
// were cleared (its word of marks is cleared on the word's first use).
bool first_use(int key, uint32_t* inUse, uint32_t* wordsInUse) {
  const int w = key / kMarkBits;
  const uint32_t wordBit = 1u << (w % kMarkBits);
  if ((wordsInUse[w / kMarkBits] & wordBit) == 0) {
    wordsInUse[w / kMarkBits] |= wordBit;
    // The word of marks holds leftover memory until now, so it must be cleared before the bit test
    // below.
    inUse[w] = 0;
  }
  const uint32_t bit = 1u << (key % kMarkBits);
  if ((inUse[w] & bit) != 0) return false;
  inUse[w] |= bit;
  return true;
}

// Gives every pixel a label and emits one node per occupied entry, colours in key order and then
// greys by luma. Returns the node count, or -1 without memory. Each node has at least one pixel,
// so nodes needs room for n at most.
int64_t build_nodes(const uint8_t* packed, int64_t n, int* labels, ColorNode* nodes, int32_t* nextColourLabel) {
  WorkMark mark;
  Entry* histogram = take<Entry>(kHistogramEntries);
  Entry* grey = take<Entry>(kGreyEntries);
  if (histogram == nullptr || grey == nullptr) {
    mark.release();
    return -1;
  }
  // A picture fills a few thousand of the table's half a million entries: with
  // room for a bit per entry and a bit per word of those, only the entries and
  // marks in use are cleared and visited.
  uint32_t* inUse = take<uint32_t>(kMarkWords);
  uint32_t* wordsInUse = inUse != nullptr ? take<uint32_t>(kMarkSummaryWords) : nullptr;
  if (wordsInUse != nullptr) {
    memset(wordsInUse, 0, sizeof(uint32_t) * kMarkSummaryWords);
  } else {
    inUse = nullptr;
    memset(histogram, 0, sizeof(Entry) * kHistogramEntries);
  }
  memset(grey, 0, sizeof(Entry) * kGreyEntries);
  int32_t greyLabel = kFirstGreyLabel;
  int32_t colourLabel = kFirstColourLabel;
  for (int64_t i = 0; i < n; ++i) {
    const Yuv c = yuv_of(packed[3 * i + 2], packed[3 * i + 1], packed[3 * i]);
    Entry* e;
    int32_t fixedLabel = 0;
    int32_t* counter = nullptr;
    // Very bright and very dark pixels count as grey whatever their chroma. The other greys have
    // luma 7..248, so they never touch slots 0 and 255.
    if (c.Y > kBrightLuma) {
      e = &grey[255];
      fixedLabel = kLabelBright;
    } else if (c.Y <= kDarkLuma) {
      e = &grey[0];
      fixedLabel = kLabelDark;
    } else if (c.U >= kGreyChromaLow && c.U <= kGreyChromaHigh && c.V >= kGreyChromaLow &&
               c.V <= kGreyChromaHigh) {
      e = &grey[c.Y];
      counter = &greyLabel;
    } else {
      // Rounds luma to the nearest multiple of 32: 100 gives 116 >> 5 = 3, which colour_node turns
      // back into 96.
      int level = (c.Y + 16) >> 5;
      if (level >= kLumaLevels) level = kLumaLevels - 1;  // luma 240..248 would index past the table
      const int key = (level << 16) | (c.U << 8) | c.V;
      e = &histogram[key];
      counter = &colourLabel;
      if (inUse != nullptr && first_use(key, inUse, wordsInUse)) e->count = 0;
    }
    // A label is handed out on an entry's first pixel, so numbering follows the order of
    // appearance in the picture.
    if (e->count == 0) e->label = counter != nullptr ? (*counter)++ : fixedLabel;
    ++e->count;
    labels[i] = e->label;
  }
  int64_t nn = 0;
  if (inUse != nullptr) {
    for (int s = 0; s < kMarkSummaryWords; ++s) {
      // Clearing the lowest set bit each round visits the keys in ascending order, the same order
      // as the full scan in the other branch. Ties in the later stable sort thus fall the same way
      // in both modes.
      for (uint32_t words = wordsInUse[s]; words != 0; words &= words - 1) {
        const int w = s * kMarkBits + std::countr_zero(words);
        for (uint32_t bits = inUse[w]; bits != 0; bits &= bits - 1) {
          const int key = w * kMarkBits + std::countr_zero(bits);
          nodes[nn++] = colour_node(key, histogram[key]);
        }
      }
    }
  } else {
    for (int key = 0; key < kHistogramEntries; ++key) {
      if (histogram[key].count != 0) nodes[nn++] = colour_node(key, histogram[key]);
    }
  }
  for (int g = 0; g < 256; ++g) {
    const Entry& e = grey[g];
    if (e.count == 0) continue;
    const bool fixed = e.label == kLabelDark || e.label == kLabelBright;
    nodes[nn++] = ColorNode{static_cast<uint8_t>(fixed ? g : g - kGreyNodeYOffset), kGreyNodeChroma,
                            kGreyNodeChroma, 0, e.count, 0, static_cast<uint32_t>(e.label), 0};
  }
  *nextColourLabel = colourLabel;
  mark.release();
  return nn;
}

struct CoreArgs {
  const uint8_t* packed;
  int width;
  int height;
  int nBg;
  int nFg;
  Result* bg;
  Result* fg;
  int* labels;
};

int core_fail(const WorkMark& mark) {
  mark.release();
  return -1;
}

// Runs the whole analysis and leaves averaged colours in a.bg and a.fg. Returns 0, or -1 if memory
// runs out; either way its own allocations are released.
int analyze_core(const CoreArgs& a) {
  const WorkMark mark;
  const int64_t n = static_cast<int64_t>(a.width) * a.height;
  ColorNode* nodes = take<ColorNode>(n);
  if (nodes == nullptr) return core_fail(mark);
  int32_t labelEnd = 0;
  const int64_t nn = build_nodes(a.packed, n, a.labels, nodes, &labelEnd);
  if (nn < 1) return core_fail(mark);
  // FoundBkColor stops at the first small node, so it depends on this descending order.
  sort_by_count(nodes, nn);

  YUVVal bg;
  {
    const WorkMark scratchMark;
    ColorNode* scratch = take<ColorNode>(nn);
    if (scratch == nullptr) return core_fail(mark);
    FoundBkColor(scratch, nodes, static_cast<int>(nn), kMergeDistance, kBackgroundYDistance);
    bg = {scratch[0].Y, scratch[0].U, scratch[0].V};
    scratchMark.release();
  }
  const RGBVal bgRgb = rgb_of(bg.Y, bg.U, bg.V);
  if (a.nBg == 1 && a.nFg == 0) {
    a.bg[0].R = bgRgb.R;
    a.bg[0].G = bgRgb.G;
    a.bg[0].B = bgRgb.B;
    mark.release();
    return 0;
  }

  const ColorNode reference{bg.Y, bg.U, bg.V, 1, 0, 0, 0, 0};
  const int firstDistance = distance(nodes[0], reference);
  int64_t bgIndex = 0;
  // Takes the first node strictly closer to the background than nodes[0], not the closest one. In
  // count order that is the largest such node; without one, nodes[0] stays.
  for (int64_t i = 1; i < nn; ++i) {
    if (distance(nodes[i], reference) < firstDistance) {
      bgIndex = i;
      break;
    }
  }

  // labelEnd is one past the highest label, so the forest covers the grey labels too. If this
  // allocation fails, the analysis goes on with pixel walks.
  Labels labels{a.labels, n, take<int32_t>(labelEnd)};
  if (labels.parent != nullptr) {
    for (int32_t l = 0; l < labelEnd; ++l) labels.parent[l] = l;
  }
  ColorNode& bgNode = nodes[bgIndex];
  for (int64_t j = 0; j < nn; ++j) {
    // bgNode is a reference, so its average shifts with each merge and later nodes are compared
    // with the new colour. Count -1 marks absorbed nodes.
    if (j == bgIndex || nodes[j].count == -1 || distance(nodes[j], bgNode) >= kMergeDistance) continue;
    merge_node(bgNode, nodes[j]);
    nodes[j].count = -1;
    labels.relabel(nodes[j].label, bgNode.label);
  }
  // The copy is needed because the next sort moves the elements, after which bgNode refers to
  // whatever node lands at that index.
  const ColorNode bgSlot = bgNode;
  sort_by_count(nodes, nn);
  // Two stable partitions lay out the array as background-like, then foreground candidates, then
  // absorbed nodes and the background itself. Each group keeps its count order.
  const int64_t live = stable_partition(
      nodes, nn, [&](const ColorNode& c) { return c.count != -1 && c.label != bgSlot.label; });
  const int64_t nLike =
      stable_partition(nodes, live, [&](const ColorNode& c) { return background_like(c, bg, bgRgb); });
  ColorNode* like = nodes;
  ColorNode* cand = nodes + nLike;
  const int64_t nCand = live - nLike;

  ColorNode* bgSlots = take<ColorNode>(a.nBg);
  ColorNode* fgSlots = take<ColorNode>(a.nFg);
  if (bgSlots == nullptr || fgSlots == nullptr) return core_fail(mark);
  if (a.nBg >= 1) {
    bgSlots[0] = bgSlot;
    const int64_t need = a.nBg - 1;
    sort_by_count(like, nLike);
    int64_t m = nLike;
    // Folds the last node into an earlier one until nBg - 1 remain, the first slot being taken by
    // the main background.
    while (m > need) {
      const int t = choose_target(like, static_cast<int>(m));
      merge_node(like[t], like[m - 1]);
      labels.relabel(like[m - 1].label, like[t].label);
      --m;
    }
    fill_slots(bgSlots + 1, static_cast<int>(need), like, m, bgSlot);
    // Orders the slots by count, so the main background does not have to come out first.
    sort_by_count(bgSlots, a.nBg);
  }
  if (a.nFg >= 1) {
    found_fg(cand, static_cast<int>(nCand), fgSlots, a.nFg, labels, a.width, a.height, kForegroundMergeDistance);
  }
  // Needed again after found_fg: that call returns before flattening when there are no more
  // candidates than slots, and with nFg 0 it does not run.
  labels.flatten();
  for (int i = 0; i < a.nBg; ++i) average_of_label(a.packed, a.labels, n, bgSlots[i], a.bg[i]);
  for (int i = 0; i < a.nFg; ++i) average_of_label(a.packed, a.labels, n, fgSlots[i], a.fg[i]);
  mark.release();
  return 0;
}

struct AnalysisBuffers {
  uint8_t* packed;
  int* labels;
  Result* bg;
  Result* fg;
};

// Makes the caller's buffer the current work area and carves out the four arrays in turn; after a
// failure the rest become null. The caller must close the area on false too.
bool open_work(double* work, long workSize, int64_t n, int nBg, int nFg, AnalysisBuffers& b) {
  kromo::work_area() = {reinterpret_cast<unsigned char*>(work), 0, workSize};
  // Pixel counts and node counts are held in 32-bit integers.
  if (n > INT32_MAX) return false;
  b.packed = take<uint8_t>(3 * n);
  b.labels = b.packed != nullptr ? take<int>(n) : nullptr;
  b.bg = b.labels != nullptr ? take<Result>(nBg) : nullptr;
  b.fg = b.bg != nullptr ? take<Result>(nFg) : nullptr;
  return b.fg != nullptr;
}

void close_work() { kromo::work_area() = {nullptr, 0, 0}; }

bool bad_analysis_args(const void* image, int width, int height, int nBg, int nFg, const pixeli* bgOut,
                       const pixeli* fgOut, const double* work, long workSize) {
  return (nBg < 1 && nFg < 1) || width < 1 || height < 1 || image == nullptr || (nBg >= 1 && bgOut == nullptr) ||
         (nFg >= 1 && fgOut == nullptr) || work == nullptr || workSize < kromo::kMinWorkSize;
}

// Shift 8 puts results on the 16-bit scale, so 200 becomes 51200; shift 0 keeps 8-bit values.
pixeli to_pixel(const Result& r, int shift) {
  return {static_cast<uint16_t>(r.R << shift), static_cast<uint16_t>(r.G << shift),
          static_cast<uint16_t>(r.B << shift), 0};
}

int run_analysis(const AnalysisBuffers& b, int width, int height, int nBg, int nFg, pixeli* bgOut, pixeli* fgOut,
                 int shift) {
  const CoreArgs args{b.packed, width, height, nBg, nFg, b.bg, b.fg, b.labels};
  if (analyze_core(args) != 0) {
    close_work();
    return -1;
  }
  for (int i = 0; i < nBg; ++i) bgOut[i] = to_pixel(b.bg[i], shift);
  for (int i = 0; i < nFg; ++i) fgOut[i] = to_pixel(b.fg[i], shift);
  close_work();
  return 0;
}

}  // namespace

namespace kromo {

namespace {
// One area is shared by all calls, so two analyses must not run at the same time.
WorkArea g_work = {nullptr, 0, 0};

// Rounds up to a multiple of 8, for example 13 to 16, which keeps every block as aligned as the
// double buffer it comes from.
bool rounded(int64_t size, int64_t* out) {
  if (size < 0 || size > INT64_MAX - 7) return false;
  *out = (size + 7) & ~static_cast<int64_t>(7);
  return true;
}
}  // namespace

WorkArea& work_area() { return g_work; }

void* work_alloc(int64_t size) {
  int64_t r;
  if (g_work.base == nullptr || !rounded(size, &r) || r > g_work.size - g_work.used) return nullptr;
  void* p = g_work.base + g_work.used;
  g_work.used += r;
  return p;
}

// Takes the size, not a pointer, and gives back the newest bytes, so frees must mirror allocations
// in reverse order. Returns 1 if nothing is open or the size exceeds what is in use.
int work_free(int64_t size) {
  int64_t r;
  if (g_work.base == nullptr || !rounded(size, &r) || r > g_work.used) return 1;
  g_work.used -= r;
  return 0;
}

}  // namespace kromo

int krom_analyze(const pixeli* image, int width, int height, int nBg, int nFg, pixeli* bgOut, pixeli* fgOut,
                 double* work, long workSize) {
  if (nBg < 0) nBg = 0;
  if (nFg < 0) nFg = 0;
  if (bad_analysis_args(image, width, height, nBg, nFg, bgOut, fgOut, work, workSize)) return -1;
  const int64_t n = static_cast<int64_t>(width) * height;
  AnalysisBuffers b;
  if (!open_work(work, workSize, n, nBg, nFg, b)) {
    close_work();
    return -1;
  }
  bool sixteen = false;
  // A single channel value above 255 makes the whole picture count as 16-bit. Its values are then
  // cut to the high byte and results shifted back, so 4660 becomes 18 and can return as 4608.
  for (int64_t i = 0; i < n && !sixteen; ++i) sixteen = image[i].R > 255 || image[i].G > 255 || image[i].B > 255;
  const int down = sixteen ? 8 : 0;
  for (int64_t i = 0; i < n; ++i) {
    b.packed[3 * i] = static_cast<uint8_t>((image[i].B >> down) & 255);
    b.packed[3 * i + 1] = static_cast<uint8_t>((image[i].G >> down) & 255);
    b.packed[3 * i + 2] = static_cast<uint8_t>((image[i].R >> down) & 255);
  }
  return run_analysis(b, width, height, nBg, nFg, bgOut, fgOut, down);
}

int krom_analyze_BGR8bit(unsigned char* image, int width, int height, int nBg, int nFg, pixeli* bgOut,
                         pixeli* fgOut, double* work, long workSize) {
  if (nBg < 0) nBg = 0;
  if (nFg < 0) nFg = 0;
  if (bad_analysis_args(image, width, height, nBg, nFg, bgOut, fgOut, work, workSize)) return -1;
  const int64_t n = static_cast<int64_t>(width) * height;
  AnalysisBuffers b;
  if (!open_work(work, workSize, n, nBg, nFg, b)) {
    close_work();
    return -1;
  }
  // Expects B, G, R bytes with no padding between rows. The shift of 8 below gives results on the
  // 16-bit scale although the input is 8-bit.
  memcpy(b.packed, image, static_cast<size_t>(3 * n));
  return run_analysis(b, width, height, nBg, nFg, bgOut, fgOut, 8);
}

// Clusters nodes into out and returns the cluster count, with the background in out[0]. nodes must
// be sorted by descending count and is not changed; out needs room for n nodes.
int FoundBkColor(ColorNode* out, ColorNode* nodes, int n, int dist, int ydist) {
  if (n < 1) return 0;
  out[0] = nodes[0];
  int clusters = 1;
  // The first node seeds a cluster whatever its count; the rest are read until one has fewer than
  // 30 pixels.
  for (int i = 1; i < n && nodes[i].count >= kMinClusterCount; ++i) {
    int nearest = 0;
    int best = distance(nodes[i], out[0]);
    for (int c = 1; c < clusters; ++c) {
      const int d = distance(nodes[i], out[c]);
      if (d < best) {
        best = d;
        nearest = c;
      }
    }
    if (best >= dist) {
      out[clusters++] = nodes[i];
      continue;
    }
    merge_node(out[nearest], nodes[i]);
    out[nearest].merge_distance += static_cast<uint32_t>(best);
  }
  int current = 0;
  while (current < clusters) {
    ColorNode& c = out[current];
    for (int j = 0; j < clusters; ++j) {
      if (j == current || out[j].count == -1) continue;
      // Chroma and luma have separate limits here, so clusters the first pass kept apart can still
      // join. With limits 40 and 51, a chroma difference of 22 and a luma difference of 45 merge,
      // though their sum is 67.
      if (std::abs(c.U - out[j].U) + std::abs(c.V - out[j].V) < dist && std::abs(c.Y - out[j].Y) < ydist) {
        merge_node(c, out[j]);
        out[j].count = -1;
      }
    }
    int kept = 0;
    for (int j = 0; j < clusters; ++j) {
      if (out[j].count != -1) out[kept++] = out[j];
    }
    const bool dropped = kept != clusters;
    clusters = kept;
    // Compaction moves clusters to new indices and the averages have changed, so the scan restarts
    // from 0. It ends because each restart has fewer clusters.
    current = dropped ? 0 : current + 1;
  }
  sort_by_count(out, clusters);
  // A grey cluster gives way to the largest coloured one, if there is any. That one is copied, not
  // swapped, so it also stays in its old slot and the grey one is gone from out.
  if (out[0].flag == 0) {
    for (int i = 1; i < clusters; ++i) {
      if (out[i].flag != 0) {
        out[0] = out[i];
        break;
      }
    }
  }
  return clusters;
}

int FoundFgColorN(ColorNode* candidates, int nCand, ColorNode* out, ColorNode* all, int nFg, int* labels,
                  int width, int height, int dist) {
  (void)all;
  if (width < 1 || height < 1) return 0;
  // Without a forest each merge rewrites the caller's labels directly, so they are current when
  // the call returns.
  Labels l{labels, static_cast<int64_t>(width) * height, nullptr};
  return found_fg(candidates, nCand, out, nFg, l, width, height, dist);
}

int CheckColorIsEqual(ColorNode& node, YUVVal& bgYUV, RGBVal& bgRGB, int unused) {
  (void)unused;
  return background_like(node, bgYUV, bgRGB) ? 1 : 0;
}

// Converts bytes / 3 whole pixels into three separate planes and ignores leftover bytes. The luma
// weights sum to 65536 and chroma stays within 0..255, so the masks change no value.
void RGB2YUV444(unsigned char* bgr, unsigned char* y, unsigned char* u, unsigned char* v, int bytes) {
  const int n = bytes / 3;
  for (int i = 0; i < n; ++i) {
    const int B = bgr[3 * i];
    const int G = bgr[3 * i + 1];
    const int R = bgr[3 * i + 2];
    y[i] = static_cast<uint8_t>((R * 19595 + G * 38470 + B * 7471) >> 16);
    u[i] = static_cast<uint8_t>((((B * 32768 - R * 11059 - G * 21709) >> 16) + 128) & 255);
    v[i] = static_cast<uint8_t>((((R * 32768 - G * 27439 - B * 5329) >> 16) + 128) & 255);
  }
}

namespace {
int opposite_signs(int a, int b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// The difference of two 32-bit values can need 33 bits; clamping keeps its sign, which a plain
// cast could flip.
int clamp_difference(int64_t d) {
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return static_cast<int>(d);
}
}  // namespace

int comparebyUV(const void* a, const void* b) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  const int dU = x[1] - y[1];
  const int dV = x[2] - y[2];
  if (opposite_signs(dU, dV)) return std::abs(dU) + std::abs(dV);
  return dU + dV;
}

int comparebyYUV(const void* a, const void* b) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  const int dY = x[0] - y[0];
  const int dU = x[1] - y[1];
  const int dV = x[2] - y[2];
  const int negatives = (dY < 0) + (dU < 0) + (dV < 0);
  if (negatives == 0 || negatives == 3) return dY + dU + dV;
  return std::abs(dY) + std::abs(dU) + std::abs(dV);
}

// Comparator in the qsort style: a larger count gives a negative result for the first argument, so
// it sorts first.
int comparebyNodesCount(const void* a, const void* b) {
  const ColorNode* x = static_cast<const ColorNode*>(a);
  const ColorNode* y = static_cast<const ColorNode*>(b);
  return clamp_difference(static_cast<int64_t>(y->count) - x->count);
}

// The operands are the other way round from the count comparator, so the lowest, best placement
// comes first.
int comparebyNodesPlacement(const void* a, const void* b) {
  const ColorNode* x = static_cast<const ColorNode*>(a);
  const ColorNode* y = static_cast<const ColorNode*>(b);
  return clamp_difference(static_cast<int64_t>(x->placement) - y->placement);
}
