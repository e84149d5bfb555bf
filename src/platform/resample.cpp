// SPDX-License-Identifier: GPL-3.0-or-later
// Sample-rate conversion of sounds as they are loaded: band-limited interpolation with a
// Kaiser-windowed sinc.
//
// Output sample o lies at input position x = o * from / to (exact, in integers). It is the
// sum of the input samples k within the kernel's reach of x, each weighted by
// h(x - k) = rho * g(rho * (x - k)), where rho = min(1, to / from) narrows the pass band
// below the output's Nyquist frequency when the rate goes down, and g is the prototype:
// a sinc with its cut-off at kCut of the input rate under a Kaiser window of kZeros zero
// crossings on either side. The prototype is tabulated at kSteps points per input sample
// and read with linear interpolation. With these values the stop band (from half the
// lower of the two rates up) lies more than 80 dB down, the pass band is flat to about
// 0.41 of the lower rate, and images of a tone come out below -80 dB instead of the 5 to
// 17 dB of straight-line interpolation.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/pc_internal.h"

namespace {

constexpr int kZeros = 32;     // zero crossings on each side of the centre
constexpr int kSteps = 512;    // table points per input sample
constexpr double kBeta = 8.6;  // Kaiser window: side lobes about 86 dB down
// Cut-off of the prototype (cycles per input sample): half the rate less half the
// transition band this window and length give ((A - 8) / (14.36 * 2 * kZeros)).
constexpr double kCut = 0.5 - (86.0 - 8.0) / (14.36 * 2 * kZeros) / 2;
constexpr double kPi = 3.14159265358979323846;

// Zeroth-order modified Bessel function of the first kind (its series converges fast
// for the arguments a Kaiser window needs).
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 64; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

const std::vector<float>& prototype() {
  static const std::vector<float> table = [] {
    std::vector<float> t(size_t(kZeros) * kSteps + 2, 0.0f);
    const double norm = bessel_i0(kBeta);
    for (size_t i = 0; i <= size_t(kZeros) * kSteps; ++i) {
      const double u = double(i) / kSteps;  // distance from the centre, input samples
      const double a = 2 * kPi * kCut * u;
      const double sinc = u == 0 ? 1.0 : std::sin(a) / a;
      const double r = u / kZeros;
      const double w = bessel_i0(kBeta * std::sqrt(r < 1 ? 1 - r * r : 0.0)) / norm;
      t[i] = float(2 * kCut * sinc * w);
    }
    return t;
  }();
  return table;
}

}  // namespace

namespace pcint {

std::vector<int16_t> resample(const std::vector<int16_t>& in, int channels, int from, int to) {
  if (channels < 1 || from <= 0 || to <= 0) return {};
  if (from == to) return in;
  const size_t ch = size_t(channels);
  const size_t nf = in.size() / ch;
  const size_t onf = size_t((unsigned __int128)nf * unsigned(to) / unsigned(from));
  std::vector<int16_t> out(onf * ch);
  const std::vector<float>& g = prototype();
  const double rho = to < from ? double(to) / from : 1.0;
  const double reach = kZeros / rho;  // kernel half-width in input samples
  const double step = rho * kSteps;   // table points per input sample of distance
  // The weights depend only on the fraction of x, of which there are to / gcd kinds:
  // where they are few (the common rates: 2 for 22,050 Hz, 4 for 11,025 Hz, 441 for
  // 8,000 Hz) each kind is worked out once.
  uint64_t a = unsigned(from), b = unsigned(to);
  while (b) {
    const uint64_t t = a % b;
    a = b;
    b = t;
  }
  const uint64_t g_cd = a;
  const uint64_t phases = uint64_t(to) / g_cd;
  const bool cache = phases <= 4096;
  const int64_t taps_max = int64_t(2 * reach) + 2;
  std::vector<double> table_w(cache ? size_t(phases * uint64_t(taps_max)) : 0);
  std::vector<int64_t> table_k0(cache ? size_t(phases) : 0);
  std::vector<int64_t> table_n(cache ? size_t(phases) : 0);
  std::vector<bool> done(cache ? size_t(phases) : 0, false);
  std::vector<double> w(static_cast<size_t>(taps_max));
  // Weights for fraction `frac` (in 1/to): offsets from the integer position i, normalised
  // to a sum of 1 (taps outside the sound count as silence), so a constant stays exactly
  // that constant.
  auto weights = [&](uint64_t rest, double* wo, int64_t* k0_rel, int64_t* n) {
    const double x = double(rest) / to;
    const int64_t k0 = int64_t(std::ceil(x - reach)), k1 = int64_t(std::floor(x + reach));
    double sum = 0;
    for (int64_t k = k0; k <= k1; ++k) {
      const double p = std::fabs(x - double(k)) * step;
      const size_t j = size_t(p);
      double v = 0;
      if (j + 1 < g.size()) v = g[j] + (g[j + 1] - g[j]) * (p - double(j));
      wo[k - k0] = v;
      sum += v;
    }
    const double scale = sum != 0 ? 1.0 / sum : 0.0;
    for (int64_t k = 0; k <= k1 - k0; ++k) wo[k] *= scale;
    *k0_rel = k0;
    *n = k1 - k0 + 1;
  };
  for (size_t o = 0; o < onf; ++o) {
    const unsigned __int128 num = (unsigned __int128)o * unsigned(from);
    const int64_t i = int64_t(num / unsigned(to));
    const uint64_t rest = uint64_t(num % unsigned(to));
    const double* wt;
    int64_t k0, n;
    if (cache) {
      const size_t ph = size_t(rest / g_cd);
      double* slot = table_w.data() + ph * size_t(taps_max);
      if (!done[ph]) {
        weights(rest, slot, &table_k0[ph], &table_n[ph]);
        done[ph] = true;
      }
      wt = slot;
      k0 = table_k0[ph];
      n = table_n[ph];
    } else {
      weights(rest, w.data(), &k0, &n);
      wt = w.data();
    }
    k0 += i;
    for (size_t c = 0; c < ch; ++c) {
      double acc = 0;
      for (int64_t k = k0 < 0 ? 0 : k0; k < k0 + n && k < int64_t(nf); ++k)
        acc += wt[k - k0] * in[size_t(k) * ch + c];
      out[o * ch + c] = int16_t(acc >= 32767 ? 32767 : acc <= -32768 ? -32768 : std::lround(acc));
    }
  }
  return out;
}

}  // namespace pcint
