// Automatic set-up: backing colour from the analysis, first shapes, then both
// ends cleaned with a histogram along the backing colour's chroma direction.
#include <cmath>
#include <cstring>

#include "internal.h"

namespace {

constexpr int kAnalyses = 5;
constexpr int kBins = 256;
constexpr int kAttempts = 4;
constexpr int kBgLevelShifts[4] = {1, 2, 3, 4};
constexpr int kFgLevelShifts[4] = {1, 3, 5, 7};
constexpr int kMinBgPeakWidth = 5;
constexpr int kMinFgPeakWidth = 10;
constexpr double kMinValue = 0.15;
constexpr double kMinSaturation = 0.15;
constexpr float kBlueHue = 4.0f;
constexpr float kGreenHue = 2.0f;
constexpr float kNearPrimary = 0.64f;
constexpr float kDarkBacking = 0.2f;
constexpr float kScale = 65535.0f;

constexpr float kC1R = -0.816496551f;
constexpr float kC1GB = 0.408248276f;
constexpr float kC2 = 0.707106769f;

// A picture either of pixeli or of packed B, G, R bytes.
struct Picture {
  const pixeli* pixels;
  const unsigned char* bgr;
  int width;
  int height;

  int64_t size() const { return static_cast<int64_t>(width) * height; }
  pixeli at(int64_t i) const {
    if (pixels != nullptr) return {pixels[i].R, pixels[i].G, pixels[i].B, 0};
    const unsigned char* p = bgr + 3 * i;
    return {static_cast<uint16_t>(p[2] << 8), static_cast<uint16_t>(p[1] << 8), static_cast<uint16_t>(p[0] << 8),
            0};
  }
  int analyze(int nBg, int nFg, pixeli* bgOut, pixeli* fgOut, double* work, long workSize) const {
    if (pixels != nullptr) return krom_analyze(pixels, width, height, nBg, nFg, bgOut, fgOut, work, workSize);
    return krom_analyze_BGR8bit(const_cast<unsigned char*>(bgr), width, height, nBg, nFg, bgOut, fgOut, work,
                                workSize);
  }
};

struct Chroma {
  float d[4];
};

int bin_of(const pixeli& c, const Chroma& ch) {
  const float v = (static_cast<float>(c.R) * ch.d[0] + static_cast<float>(c.G) * ch.d[1]) +
                  static_cast<float>(c.B) * ch.d[2] + ch.d[3];
  const int iv = static_cast<int>(v);
  return (1024 - (iv >> 6)) >> 3;
}

// Counts are 64-bit so that no picture size can overflow the smoothing sums.
using Bin = int64_t;

void smooth(Bin* bins) {
  Bin out[kBins];
  out[0] = (bins[1] + 3 * bins[0]) >> 2;
  for (int i = 1; i < kBins - 1; ++i) out[i] = (bins[i - 1] + 2 * bins[i] + bins[i + 1]) >> 2;
  out[kBins - 1] = (bins[kBins - 2] + 3 * bins[kBins - 1]) >> 2;
  for (int i = 0; i < kBins; ++i) bins[i] = out[i];
}

struct Peak {
  int low = -1;
  int high = -1;
  bool accepted = false;
};

// From the top: high = first bin above level, low = first lower bin below it.
Peak scan_down(const Bin* bins, Bin level) {
  for (int i = kBins - 1; i >= 0; --i) {
    if (!(bins[i] > level)) continue;
    for (int j = i - 1; j >= 0; --j) {
      if (bins[j] < level) return {j, i, false};
    }
    break;
  }
  return {};
}

// From the bottom: low = first bin above level, high = first later bin below it.
Peak scan_up(const Bin* bins, Bin level) {
  for (int i = 0; i < kBins; ++i) {
    if (!(bins[i] > level)) continue;
    for (int j = i + 1; j < kBins; ++j) {
      if (bins[j] < level) return {i, j, false};
    }
    break;
  }
  return {};
}

Peak find_peak(const Bin* bins, Bin level0, bool use, const int* shifts, int minWidth, bool fromTop) {
  Peak p;
  for (int j = 0; j < 4; ++j) {
    const Bin level = level0 >> shifts[j];
    p = fromTop ? scan_down(bins, level) : scan_up(bins, level);
    if (!use || p.high - p.low >= minWidth) {
      p.accepted = true;
      return p;
    }
  }
  p.accepted = false;
  return p;
}

// Widens [low, high] by its own width times the factor; false when it inverted.
// A factor that is no number widens nothing; ends beyond an int saturate.
bool widen(Peak& p, float factor) {
  if (!(p.low <= p.high) || factor == 0.0f || std::isnan(factor)) return true;
  const float w = static_cast<float>(p.high - p.low + 1) * factor;
  p.low = kromo::truncate_to_int(static_cast<float>(p.low) - w);
  p.high = kromo::truncate_to_int(w + static_cast<float>(p.high));
  return p.low <= p.high;
}

// What a colour met in a stage: when its edit changed nothing, its face and
// that face's generation then. A picture repeats its colours many times over,
// and an edit's outcome depends only on the colour and the radii of its face's
// three directions; a face's generation moves whenever one of those radii does.
struct Memo {
  uint16_t R;
  uint16_t G;
  uint16_t B;
  uint8_t face;
  bool used;
  uint32_t generation;  // 0: no outcome kept
};
static_assert(sizeof(Memo) == 12);
constexpr int kMemoBits = 14;
constexpr int64_t kMemoEntries = int64_t{1} << kMemoBits;
constexpr int64_t kMemoBytes = kMemoEntries * static_cast<int64_t>(sizeof(Memo));

int64_t memo_slot(const pixeli& c) {
  const uint32_t h = (static_cast<uint32_t>(c.R) * 0x9E3779B1u) ^ (static_cast<uint32_t>(c.G) * 0x85EBCA77u) ^
                     (static_cast<uint32_t>(c.B) * 0xC2B2AE3Du);
  return static_cast<int64_t>(h >> (32 - kMemoBits));
}

bool remembers(const Memo& m, const pixeli& c) { return m.used && m.R == c.R && m.G == c.G && m.B == c.B; }

// The histogram stage's scratch in the caller's work buffer, free again once
// the analyses are done: the memo, and every pixel's bin (bins lie within a
// few hundred of the 256 counted). Without room, or with a bin beyond 16 bits,
// bins are computed again and every pixel takes the whole way.
struct Scratch {
  Memo* memo = nullptr;
  int16_t* bins = nullptr;
};

Scratch open_scratch(double* work, long workSize, int64_t n) {
  Scratch s;
  if (work == nullptr || workSize < kMemoBytes) return s;
  unsigned char* base = reinterpret_cast<unsigned char*>(work);
  s.memo = reinterpret_cast<Memo*>(base);
  if ((workSize - kMemoBytes) / 2 >= n) s.bins = reinterpret_cast<int16_t*>(base + kMemoBytes);
  return s;
}

// Faces by direction (every direction is a corner of four to six faces), and
// a generation per face.
struct FaceGenerations {
  int faces[kKromoDirections][6];
  int count[kKromoDirections];
  uint32_t generation[kKromoFaces];

  FaceGenerations() {
    for (int d = 0; d < kKromoDirections; ++d) count[d] = getsegmentbyaxis(d, faces[d]);
    for (uint32_t& g : generation) g = 1;
  }
  void moved(const int v[3], unsigned which) {
    for (int j = 0; j < 3; ++j) {
      if ((which & (1u << j)) == 0) continue;
      for (int f = 0; f < count[v[j]]; ++f) ++generation[faces[v[j]][f]];
    }
  }
};

// Grows the inner shape over (or shrinks the outer shape off) every pixel whose
// bin lies in the peak, repairing at the level after each pixel. An edit moves
// only the three directions of the pixel's face, so after the first full
// repair only those need it, and only when the edit moved them.
bool apply_peak(const Picture& pic, const Chroma& ch, const Peak& peak, fixcoef* k, bool grow, int level,
                const Scratch& scratch) {
  float* shape = grow ? k->inner_radius : k->outer_radius;
  kromo::FacePlaneCache cache;
  FaceGenerations faces;
  if (scratch.memo != nullptr) memset(scratch.memo, 0, kMemoBytes);
  bool applied = false;
  const int64_t n = pic.size();
  for (int64_t i = 0; i < n; ++i) {
    pixeli p = pic.at(i);
    const int bin = scratch.bins != nullptr ? scratch.bins[i] : bin_of(p, ch);
    if (bin < peak.low || bin > peak.high) continue;
    Memo* m = scratch.memo != nullptr ? &scratch.memo[memo_slot(p)] : nullptr;
    if (applied && m != nullptr && remembers(*m, p) && m->generation == faces.generation[m->face]) continue;
    int v[3];
    const kromo::SampleEdit e = kromo::edit_sample(&p, k, shape, grow, cache, v);
    if (e.changed != 0) faces.moved(v, e.changed);
    if (m != nullptr) {
      *m = {p.R, p.G, p.B, static_cast<uint8_t>(e.face), true, e.changed != 0 ? 0 : faces.generation[e.face]};
    }
    if (applied) {
      if (e.changed != 0) kromo::repair_directions(level, k, v, 3);
    } else {
      remove_inconsistence(level, k);
      applied = true;
    }
  }
  return applied;
}

bool histogram(const pixeli* backing, const Picture& pic, fixcoef* k, bool useBg, bool useFg, float widenBg,
               float widenFg, double* work, long workSize) {
  pixeli b = *backing;
  Chroma ch;
  Peak bg;
  Peak fg;
  const int64_t n = pic.size();
  // The backing colour, and so every pixel's bin, is the same in every attempt.
  pix_backcolor_proc(&b, ch.d);
  Scratch scratch = open_scratch(work, workSize, n);
  Bin counts[kBins] = {};
  for (int64_t i = 0; i < n; ++i) {
    const int bin = bin_of(pic.at(i), ch);
    if (bin >= 0 && bin < kBins) ++counts[bin];
    if (scratch.bins == nullptr) continue;
    if (bin >= INT16_MIN && bin <= INT16_MAX) scratch.bins[i] = static_cast<int16_t>(bin);
    else scratch.bins = nullptr;
  }
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    Bin bins[kBins];
    for (int i = 0; i < kBins; ++i) bins[i] = counts[i];
    for (int pass = 0; pass < kAttempts + 1 - attempt; ++pass) smooth(bins);
    Bin m = bins[0];
    for (int i = 1; i < kBins; ++i) m = bins[i] > m ? bins[i] : m;
    const Bin level0 = m >> 2;
    bg = find_peak(bins, level0, useBg, kBgLevelShifts, kMinBgPeakWidth, true);
    fg = find_peak(bins, level0, useFg, kFgLevelShifts, kMinFgPeakWidth, false);
    const bool fgFails = useFg && !(fg.accepted && (!useBg || bg.low >= fg.high));
    const bool bgFails = !fgFails && !bg.accepted;
    if (!fgFails && !bgFails) break;
    if (attempt < kAttempts) continue;
    if (fgFails) {
      useFg = false;
      useBg = bg.accepted;
    } else {
      useBg = false;
      useFg = true;
    }
  }
  if (useBg && !widen(bg, widenBg)) useBg = false;
  if (useFg && !widen(fg, widenFg)) useFg = false;
  if (useBg && useFg) useFg = bg.low > fg.high;
  bool applied = false;
  if (useBg) applied = apply_peak(pic, ch, bg, k, true, 0, scratch);
  if (useFg) applied = apply_peak(pic, ch, fg, k, false, 2, scratch) || applied;
  return applied;
}

bool accepted_backing(const pixeli& c) {
  const kromo::Hsv hsv = kromo::hsv_of(c.R, c.G, c.B);
  if (!(static_cast<double>(hsv.v) >= kMinValue) || !(static_cast<double>(hsv.s) >= kMinSaturation)) return false;
  return std::fabs(hsv.h - kBlueHue) < 1.0f || std::fabs(hsv.h - kGreenHue) < 1.0f;
}

float unit(uint16_t v) { return static_cast<float>(v) / kScale; }

float distance_to(float a, float b, float c) { return std::sqrt(a * a + b * b + c * c); }

bool near_pure_blue_or_green(const pixeli& c) {
  const float r = unit(c.R);
  const float g = unit(c.G);
  const float b = unit(c.B);
  return distance_to(r, g, 1.0f - b) <= kNearPrimary || distance_to(r, b, 1.0f - g) <= kNearPrimary;
}

int autocompute(const Picture& pic, pixeli* bgOut, pixeli* fgOut, fixcoef* k, float widenBg, float widenFg,
                double* work, long workSize) {
  if (bgOut == nullptr && fgOut == nullptr) return -1;
  pixeli bgs[kAnalyses] = {};
  // Stays empty when the analyses stop before the one that asks for it.
  pixeli fg = {0, 0, 0, 0};
  pixeli backing = {0, 0, 0, 0};
  bool found = false;
  for (int n = 1; n <= kAnalyses && !found; ++n) {
    const int nFg = n == kAnalyses ? 1 : 0;
    if (pic.analyze(n, nFg, bgs, &fg, work, workSize) != 0) return -1;
    if (accepted_backing(bgs[n - 1])) {
      backing = bgs[n - 1];
      found = true;
    }
  }
  bool useHistogram = true;
  if (!found) {
    if (near_pure_blue_or_green(fg)) {
      backing = fg;
    } else {
      float m = 0.0f;
      for (int i = 0; i < kAnalyses; ++i) {
        const float r = unit(bgs[i].R);
        const float g = unit(bgs[i].G);
        const float b = unit(bgs[i].B);
        const float sq = r * r + g * g + b * b;
        m = i == 0 || sq < m ? sq : m;
      }
      if (m < kDarkBacking) {
        backing = {0, 0, 0, 0};
        useHistogram = false;
      } else {
        backing = bgs[0];
        useHistogram = (backing.R < backing.G && backing.R < backing.B) || backing.G + backing.B < backing.R;
      }
    }
  }
  if (bgOut != nullptr) {
    *bgOut = backing;
    kromo_select_bg(bgOut, k);
  }
  if (fgOut != nullptr) *fgOut = fg;
  if (useHistogram) histogram(&backing, pic, k, true, true, widenBg, widenFg, work, workSize);
  return 1;
}

}  // namespace

void pix_backcolor_proc(pixeli* colour, float out[4]) {
  const float r = unit(colour->R);
  const float g = unit(colour->G);
  const float b = unit(colour->B);
  const float c1 = r * kC1R + g * kC1GB + b * kC1GB;
  const float c2 = g * -kC2 + b * kC2;
  const float s =
      static_cast<float>(std::sqrt(static_cast<double>(c1) * static_cast<double>(c1) + static_cast<double>(c2 * c2)));
  if (std::fabs(static_cast<double>(s)) >= 0.00001) {
    const float t = -c1 / s;
    const float w = -c2 / s;
    out[0] = t * kC1R;
    out[1] = t * kC1GB - w * kC2;
    out[2] = t * kC1GB + w * kC2;
  } else {
    out[0] = -0.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
  }
  out[3] = s * kScale;
}

bool histogram_proc(pixeli* backing, pixeli* image, int width, int height, fixcoef* k, bool useBg, bool useFg,
                    float widenBg, float widenFg) {
  if (image == nullptr || width < 1 || height < 1) return false;
  return histogram(backing, Picture{image, nullptr, width, height}, k, useBg, useFg, widenBg, widenFg, nullptr, 0);
}

bool histogram_proc_BGR8bit(pixeli* backing, const unsigned char* image, int width, int height, fixcoef* k,
                            bool useBg, bool useFg, float widenBg, float widenFg) {
  if (image == nullptr || width < 1 || height < 1) return false;
  return histogram(backing, Picture{nullptr, image, width, height}, k, useBg, useFg, widenBg, widenFg, nullptr, 0);
}

int autocompute_pixel(pixeli* image, int width, int height, pixeli* bgOut, pixeli* fgOut, fixcoef* k,
                      float widenBg, float widenFg, double* work, long workSize) {
  return autocompute(Picture{image, nullptr, width, height}, bgOut, fgOut, k, widenBg, widenFg, work, workSize);
}

int autocompute_pixel_BGR8bit(unsigned char* image, int width, int height, pixeli* bgOut, pixeli* fgOut,
                              fixcoef* k, float widenBg, float widenFg, double* work, long workSize) {
  return autocompute(Picture{nullptr, image, width, height}, bgOut, fgOut, k, widenBg, widenFg, work, workSize);
}
