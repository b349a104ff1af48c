// Automatic set-up: backing colour from the analysis, first shapes, then both
// ends cleaned with a histogram along the backing colour's chroma direction.
#include <cmath>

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

bool histogram(const pixeli* backing, const Picture& pic, fixcoef* k, bool useBg, bool useFg, float widenBg,
               float widenFg) {
  pixeli b = *backing;
  Chroma ch;
  Peak bg;
  Peak fg;
  const int64_t n = pic.size();
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    pix_backcolor_proc(&b, ch.d);
    Bin bins[kBins] = {};
    for (int64_t i = 0; i < n; ++i) {
      const int bin = bin_of(pic.at(i), ch);
      if (bin >= 0 && bin < kBins) ++bins[bin];
    }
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
  if (useBg) {
    for (int64_t i = 0; i < n; ++i) {
      pixeli p = pic.at(i);
      const int bin = bin_of(p, ch);
      if (bin < bg.low || bin > bg.high) continue;
      jut_in(&p, 1, 1, k);
      remove_inconsistence(0, k);
      applied = true;
    }
  }
  if (useFg) {
    for (int64_t i = 0; i < n; ++i) {
      pixeli p = pic.at(i);
      const int bin = bin_of(p, ch);
      if (bin < fg.low || bin > fg.high) continue;
      dnt_out(&p, 1, 1, k);
      remove_inconsistence(2, k);
      applied = true;
    }
  }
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
  if (useHistogram) histogram(&backing, pic, k, true, true, widenBg, widenFg);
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
  return histogram(backing, Picture{image, nullptr, width, height}, k, useBg, useFg, widenBg, widenFg);
}

bool histogram_proc_BGR8bit(pixeli* backing, const unsigned char* image, int width, int height, fixcoef* k,
                            bool useBg, bool useFg, float widenBg, float widenFg) {
  if (image == nullptr || width < 1 || height < 1) return false;
  return histogram(backing, Picture{nullptr, image, width, height}, k, useBg, useFg, widenBg, widenFg);
}

int autocompute_pixel(pixeli* image, int width, int height, pixeli* bgOut, pixeli* fgOut, fixcoef* k,
                      float widenBg, float widenFg, double* work, long workSize) {
  return autocompute(Picture{image, nullptr, width, height}, bgOut, fgOut, k, widenBg, widenFg, work, workSize);
}

int autocompute_pixel_BGR8bit(unsigned char* image, int width, int height, pixeli* bgOut, pixeli* fgOut,
                              fixcoef* k, float widenBg, float widenFg, double* work, long workSize) {
  return autocompute(Picture{nullptr, image, width, height}, bgOut, fgOut, k, widenBg, widenFg, work, workSize);
}
