#pragma once
// The loops over a run, made of the stages (fetch, filter, modulate, blend, store) for one
// set of registers W (Lanes8 or Lanes16): the fused loop of a table entry, every stage inlined
// into one pass over the run's groups, and the general path's stages, each a function over
// a chunk of the run, for every state the table does not hold. Compiled in slices, each
// unit's between its marks (raster3d_run_slice.h).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/raster3d/raster3d_run.h"
#include "platform/raster3d/raster3d_run_table.h"
#include "platform/raster3d/raster3d_stage_blend.h"
#include "platform/raster3d/raster3d_stage_fetch.h"
#include "platform/raster3d/raster3d_stage_filter.h"
#include "platform/raster3d/raster3d_stage_modulate.h"
#include "platform/raster3d/raster3d_stage_store.h"

namespace platform::raster {
namespace {

// Blend, mask and store of one group over the target at p (`valid` pixels there).
template <class W, RunTarget T, uint8_t P>
struct Storer {
  static constexpr int Bytes = BytesOf(T);
  // Colour-keyed blends (alpha 0 or 255 over a whole group) take the source or the target
  // exactly, with no multiplication.
  static constexpr bool Keyed = P == Pair(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
  typename W::V threshold;
  const uint8_t* mask;
  Storer(const Run& r) : mask(r.mask) {
    if constexpr (T == RunTarget::P565Dither) threshold = Thresholds<W>(r.x, r.y);
  }

  [[gnu::always_inline]] void Group(uint8_t* target, const Px<W>& c, int i, int valid) const {
    Over(target, i, valid,
         [&](uint8_t* p, auto m, bool masked) { return Whole(p, c, m, masked), true; });
  }

  // The group of `valid` pixels at target written by `write` (pixels, mask, whether the mask
  // counts; true when it wrote): in place when whole, else through the copy.
  template <class Write>
  [[gnu::always_inline]] bool Over(uint8_t* target, int i, int valid, Write write) const {
    if (valid == W::N) return write(target, mask ? W::Mask(mask + i) : W::Set(-1), mask != nullptr);
    return ThroughCopy(target, i, valid, [&](uint8_t* p, auto m) { return write(p, m, true); });
  }

  // A short group of `valid` pixels written by `write` (pixels, mask; true when it wrote)
  // through a copy, so nothing past the run is touched.
  template <class Write>
  [[gnu::always_inline]] bool ThroughCopy(uint8_t* target, int i, int valid, Write write) const {
    alignas(32) uint8_t part[W::N * Bytes] = {};
    alignas(32) uint8_t partMask[W::N] = {};
    std::memcpy(part, target, size_t(valid) * Bytes);
    if (mask)
      std::memcpy(partMask, mask + i, size_t(valid));
    else
      std::memset(partMask, 0xFF, size_t(valid));
    if (!write(part, W::Mask(partMask))) return false;
    std::memcpy(target, part, size_t(valid) * Bytes);
    return true;
  }

  // 32-bit pixels as they lie blended over a 32-bit target with each pixel's channels side
  // by side (its alpha spread over them), not regrouped into planes.
  // (`sw`: the pixels as Words gives them; `Halves`: the source alphas are mostly 0 or 255;
  // `Plain`: as they lie in memory, not in Raw's order, and `k` the run's constants, held.)
  template <bool Halves, bool Plain = false>
  [[gnu::always_inline]] void PixelsWhole(uint8_t* p, const typename W::V (&sw)[4], typename W::V m,
                                          bool masked,
                                          const typename W::Constants& k = W::Made()) const {
    static_assert(Bytes == 4 && P != kNoBlend);
    using V = typename W::V;
    const auto t = Plain ? W::LoadPlain(p) : W::LoadRaw(p);
    typename W::Raw o;
    // (The alpha lanes mix too; the store overwrites them.) Where `Halves`, pixels whose
    // alphas are all 0 or 255 (a sprite's inside, its keyed border) take the source or the
    // target exactly, with no multiplication: a register of them on the wide unit, else the
    // group.
    if constexpr (Keyed && W::kBlendBytes) {
      const auto s = W::Bytes(sw);
      auto half = [&](auto x, auto y) {
        const bool whole = Plain ? W::KeyedOnly({x, x}, k) : W::TopWhole({x, x});
        return Halves && whole ? W::TakeKeyed(x, y) : W::AlphaBlend(x, y, k);
      };
      o = {half(s.lo, t.lo), half(s.hi, t.hi)};
    } else if (Keyed && Halves && W::TopWhole(W::Bytes(sw))) {
      o = W::TakeKeyed(W::Bytes(sw), t);
    } else {
      V tw[4], out[4];
      W::Words(t, tw);
      for (int j = 0; j < 4; ++j)
        out[j] = Keyed ? AlphaMix<W>(sw[j], tw[j], W::Alphas(sw[j]))
                       : MixChannel<W, P>(sw[j], tw[j], W::Alphas(sw[j]));
      o = W::Bytes(out);
    }
    Finish(p, o, t, m, masked, k, Plain);
  }
  // Blended 32-bit pixels `o` written over the target's `t` (`plain`: as they lie in memory).
  [[gnu::always_inline]] static void Finish(uint8_t* p, typename W::Raw o, const typename W::Raw& t,
                                            typename W::V m, bool masked,
                                            const typename W::Constants& k, bool plain) {
    if constexpr (T == RunTarget::X8888)
      o = W::AndRaw(o, {k.keep, k.keep});
    else
      o = W::BitsRaw(o, 0x00FFFFFF, t);  // blending keeps the target's alpha
    if (masked) o = W::Choose(plain ? W::WidenPlain(m) : W::Widen(m), o, t);
    plain ? W::StorePlain(p, o) : W::StoreRaw(p, o);
  }

  // One colour, where neither factor reads the target's colour: each channel is
  // (t df + s sf + 127) / 255, the source's share the same at every pixel. 32-bit pixels are
  // taken as they lie in memory, a group's registers one after the other, byte by byte.
  static constexpr bool OneColour = P != kNoBlend && !ReadsTargetColour(P);
  static constexpr int kRegisters = W::N * 4 / int(sizeof(typename W::V));
  static_assert(kRegisters == 2);
  // A destination factor of 255: (t 255 + s sf + 127) / 255 is t + (s sf + 127) / 255, a
  // saturating add of `oneBytes`; else `oneFactor` df and `oneAdd` s sf + 127 (+ 1, as MixBytes
  // takes it) in the lanes of a pixel's bytes.
  // (5-6-5 targets: `oneChannel` the byte added, or s sf + 128, of blue, green, red, in every
  // lane.)
  bool oneAdds = false;
  typename W::V oneFactor{}, oneAdd{}, oneBytes{}, oneKeep{}, oneChannel[3]{};
  void SetColour(uint32_t c) {
    const int a = int(c >> 24);
    const int df = FactorOf(DstOf(P), a), sf = FactorOf(SrcOf(P), a);
    uint64_t add = 0;
    uint32_t bytes = 0;
    for (int k = 0; k < 3; ++k) {
      const int s = 127 + int(c >> (8 * k) & 255) * sf;
      add |= uint64_t(s + 1) << (16 * k);
      bytes |= uint32_t(std::min(s / 255, 255)) << (8 * k);
      oneChannel[k] = W::Set(df == 255 ? std::min(s / 255, 255) : s + 1);
    }
    oneAdds = df == 255;
    oneFactor = W::Set(df);
    oneAdd = W::SetPixel(add);
    oneBytes = W::Splat32(bytes);
    oneKeep = W::Splat32(0x00FFFFFF);
  }
  static int FactorOf(BlendFactor f, int a) {
    return f == BlendFactor::One           ? 255
           : f == BlendFactor::SrcAlpha    ? a
           : f == BlendFactor::InvSrcAlpha ? 255 - a
                                           : 0;
  }
  // A run: its whole groups in order when every pixel is drawn, else group by group through
  // the mask; the ragged end through the copy.
  [[gnu::always_inline]] void OneColourRun(uint8_t* target, int n) const {
    int i = 0;
    if (!mask) {
      // Long runs (a screen's rows at once) start their groups on a register's boundary, so
      // that no load or store straddles two lines of the cache; the pixels before go through
      // the copy.
      constexpr uintptr_t kAlign = sizeof(typename W::V);
      const uintptr_t at = reinterpret_cast<uintptr_t>(target);
      if (n >= 8 * W::N && at % 4 == 0 && at % kAlign != 0) {
        i = int((kAlign - at % kAlign) / 4);
        ThroughCopy(target, 0, i,
                    [&](uint8_t* part, auto m) { return OneColourMasked(part, m), true; });
      }
      for (; i + W::N <= n; i += W::N) OneColourWhole(target + ptrdiff_t(i) * 4);
    }
    for (; i < n; i += W::N)
      Over(target + ptrdiff_t(i) * 4, i, std::min(W::N, n - i),
           [&](uint8_t* p, auto m, bool) { return OneColourMasked(p, m), true; });
  }
  // One colour over a 5-6-5 target: each channel of the target's as the blend takes them.
  [[gnu::always_inline]] void OneColourRun565(uint8_t* target, int n) const {
    for (int i = 0; i < n; i += W::N)
      Over(target + ptrdiff_t(i) * 2, i, std::min(W::N, n - i),
           [&](uint8_t* p, auto m, bool masked) { return OneColour565(p, m, masked), true; });
  }
  [[gnu::always_inline]] void OneColour565(uint8_t* p, typename W::V m, bool masked) const {
    const TargetGroup<W, T> t = ReadTarget<W, T>(p);
    // (x + 1) x 257 >> 16 is x / 255, as in MixBytes; past 255 only where the sum is.
    auto channel = [&](typename W::V c, int k) {
      const auto sum =
          oneAdds ? W::Add(c, oneChannel[k])
                  : W::MulHigh(W::AddSat(W::Mul(c, oneFactor), oneChannel[k]), W::Set(257));
      return W::Min(sum, W::Set(255));
    };
    const Px<W> c{t.c.a, channel(t.c.r, 2), channel(t.c.g, 1), channel(t.c.b, 0)};
    Write<W, T, true>(p, c, t, masked, m, threshold);
  }
  [[gnu::always_inline]] typename W::V OneColourBytes(typename W::V t) const {
    const auto out = oneAdds ? W::AddBytes(t, oneBytes) : W::MixBytes(t, oneFactor, oneAdd);
    if constexpr (T == RunTarget::X8888)
      return W::And(out, oneKeep);
    else
      return W::Select(oneKeep, out, t);  // blending keeps the target's alpha
  }
  [[gnu::always_inline]] void OneColourWhole(uint8_t* p) const {
    for (int h = 0; h < kRegisters; ++h) {
      uint8_t* at = p + h * sizeof(typename W::V);
      W::Store(at, OneColourBytes(W::Load(at)));
    }
  }
  [[gnu::always_inline]] void OneColourMasked(uint8_t* p, typename W::V m) const {
    const typename W::Raw drawn = W::WidenPlain(m);
    for (int h = 0; h < kRegisters; ++h) {
      uint8_t* at = p + h * sizeof(typename W::V);
      const auto t = W::Load(at);
      W::Store(at, W::Select(h ? drawn.hi : drawn.lo, OneColourBytes(t), t));
    }
  }

  [[gnu::always_inline]] void Whole(uint8_t* p, const Px<W>& c, typename W::V m,
                                    bool masked) const {
    constexpr bool blended = P != kNoBlend;
    TargetGroup<W, T> t{};
    if constexpr (Keyed) {
      // Every alpha 0 or 255: each pixel takes the target or the source exactly.
      const auto opaque = W::Equal(c.a, W::Set(255)), clear = W::Equal(c.a, W::Set(0));
      if (W::All(W::Or(opaque, clear))) {
        if (T != RunTarget::X8888 && W::All(clear)) return;
        return WriteKeyed<W, T>(p, c, masked ? W::And(m, opaque) : opaque, masked, m, threshold);
      }
    }
    if (masked || ReadsTarget(P) || (T == RunTarget::A8888 && blended)) t = ReadTarget<W, T>(p);
    Write<W, T, blended>(p, Blend<W, P>(c, t.c), t, masked, m, threshold);
  }
};

// Every stage of a run of state K for one set of registers.
template <class W, RunKey K>
struct Pipeline {
  static constexpr RunTarget T = K.target;
  static constexpr PixelFormat F = PixelFormat(K.format < 0 ? 0 : K.format);
  static constexpr bool Textured = K.format >= 0;
  // Colour-keyed 8-8-8-8 texels point sampled with nothing to multiply them: the texels as
  // they are choose between themselves and the target.
  static constexpr bool KeyedTexels =
      Textured && !K.linear && F == PixelFormat::Argb8888 && K.diffuse == RunColour::None &&
      K.specular == RunColour::None && K.blend == kAlpha && BytesOf(T) == 4;
  // Linear 8-8-8-8 blended over a 32-bit target, white or one colour: the mixed pixels keep
  // their channels side by side through the multiply and the blend (and where no colour
  // multiplies them, they choose as the point-sampled texels do where all are keyed).
  static constexpr bool SideBySide =
      Textured && K.linear && F == PixelFormat::Argb8888 && K.diffuse != RunColour::PerPixel &&
      K.specular == RunColour::None && K.blend != kNoBlend && BytesOf(T) == 4;
  static constexpr bool KeyedMix = SideBySide && K.diffuse == RunColour::None && K.blend == kAlpha;
  using Fetch = Fetcher<W, F, K.linear, K.coords, KeyedTexels>;
  using Mod = Modulation<W, K.diffuse, K.alphaOnly, K.specular>;
  using Store = Storer<W, T, K.blend>;
  // Untextured, one colour (no specular), over a target whose colour neither factor reads.
  static constexpr bool OneColour = !Textured && K.diffuse == RunColour::Constant &&
                                    K.specular == RunColour::None && Store::OneColour;
};

// The diffuse colour in the lanes of a pixel's channels side by side (b, g, r, a), where the
// run has one.
template <class W, RunKey K>
[[gnu::always_inline]] inline typename W::V DiffuseWords(const Run& r) {
  if constexpr (K.diffuse != RunColour::Constant) return W::Set(0);
  const uint64_t d = r.diffuse, a = K.alphaOnly ? 255 : d >> 24;
  return W::SetPixel((d & 255) | (d >> 8 & 255) << 16 | (d >> 16 & 255) << 32 | a << 48);
}

// One row of a run.
template <class W, RunKey K>
[[gnu::always_inline]] inline void FusedRow(const RunState& s, const Run& r) {
  using P = Pipeline<W, K>;
  constexpr int N = W::N, Bytes = BytesOf(P::T);
  [[maybe_unused]] typename P::Fetch fetch(s, r, 0);
  const typename P::Mod mod(r);
  typename P::Store store(r);
  if constexpr (P::OneColour) {
    store.SetColour(r.diffuse);
    if constexpr (Bytes == 2)
      return store.OneColourRun565(r.target, r.n);
    else
      return store.OneColourRun(r.target, r.n);
  }
  const Px<W> white = Broadcast<W>(0xFFFFFFFF);
  [[maybe_unused]] const typename W::V diffuseWords = DiffuseWords<W, K>(r);
  [[maybe_unused]] const UprightMix<W, P::SideBySide && K.coords == RunCoords::Columns> upright(
      r, fetch);
  for (int i = 0; i < r.n; i += N) {
    const int valid = std::min(N, r.n - i);
    uint8_t* target = r.target + ptrdiff_t(i) * Bytes;
    Px<W> c = white;
    if constexpr (P::KeyedTexels) {
      const auto texels = fetch.Group(valid).c00;
      if (store.Over(target, i, valid, [&](uint8_t* p, auto m, bool masked) {
            return WriteKeyedTexels<W, P::T>(p, texels, masked, m);
          }))
        continue;
      c = Decode<W, P::F>(texels);
    } else if constexpr (P::SideBySide) {
      typename W::V words[4];
      if (!upright.Group(i, valid, words)) MixWords<W>(fetch.Group(valid), words);
      if constexpr (K.diffuse == RunColour::Constant)
        for (auto& w : words) w = W::ProductDiv255(w, diffuseWords);
      store.Over(target, i, valid, [&](uint8_t* p, auto m, bool masked) {
        return store.template PixelsWhole<P::KeyedMix>(p, words, m, masked), true;
      });
      continue;
    } else if constexpr (P::Textured) {
      c = Filter<W, P::F, K.linear>(fetch.Group(valid));
    }
    c = mod.Apply(c, i, valid);
    store.Group(target, c, i, valid);
  }
}

// How many rows ahead a run of many rows asks for the target's memory (the drawer asks for the
// first ones before it takes the rows' depths in), to have it arrive by then.
inline constexpr int kRowsAhead = 8;
[[gnu::always_inline]] inline void AskAhead(const Run& r, int row, const uint8_t* target,
                                            int bytes) {
  if (row + kRowsAhead >= r.rows) return;
  const uint8_t* ahead = target + kRowsAhead * r.pitch;
  __builtin_prefetch(ahead, 1);
  __builtin_prefetch(ahead + ptrdiff_t(r.n) * bytes - 1, 1);
}

// Point-sampled keyed texels over rows whose texels lie side by side and whose pixels all
// passed the depth test (an upright sprite at one texel a pixel), on a 32-bit target without
// alpha: each group of the texels as they lie, the target's pixel where the texel is keyed
// out, and a row's last pixels one at a time; groups and pixels with other alphas as
// FusedRow draws them.
template <class W, RunKey K>
[[gnu::always_inline]] inline void KeyedRows(const RunState& s, const Run& r) {
  static_assert(Pipeline<W, K>::T == RunTarget::X8888);
  constexpr int N = W::N;
  const ColumnTable& c = *r.columns;
  const int whole = r.n / N * N;
  const int32_t left = c.left[size_t(r.column)];
  const int height = s.texture.height;
  const int64_t modulus = int64_t(height) << 16;
  // V walked as the fetch reduces it, a row at a time.
  int64_t v = Reduce(r.v0, modulus, false);
  const int64_t step = FloorMod(r.rowV, modulus);
  uint8_t* target = r.target;
  for (int k = 0; k < r.rows; ++k) {
    AskAhead(r, k, target, 4);
    // n pixels from i on as FusedRow draws them.
    auto alone = [&](int i, int n) {
      Run part = r;
      part.target = target + ptrdiff_t(i) * 4, part.y = r.y + k, part.x = r.x + i, part.n = n;
      part.column = r.column + i, part.v0 = v, part.rows = 1;
      FusedRow<W, K>(s, part);
    };
    const uint8_t* texels = s.texture.pixels + (v >> 16) * s.texture.pitch + left;
    for (int i = 0; i < whole; i += N) {
      uint8_t* p = target + ptrdiff_t(i) * 4;
      const auto t = W::LoadPlain(texels + ptrdiff_t(i) * 4);
      if (!W::KeyedOnly(t)) [[unlikely]] {
        alone(i, N);
        continue;
      }
      // (Targets without alpha: 0 in the top byte of every pixel drawn.)
      const auto out = W::TakeKeyed(t, W::LoadPlain(p));
      W::StorePlain(p, W::AndRaw(out, W::SplatRaw(0x00FFFFFF)));
    }
    // The last pixels one at a time: a keyed-out texel leaves the target's colour, an opaque
    // one is written as it is.
    for (int i = whole; i < r.n; ++i) {
      uint32_t texel, pixel;
      uint8_t* p = target + ptrdiff_t(i) * 4;
      std::memcpy(&texel, texels + ptrdiff_t(i) * 4, 4);
      std::memcpy(&pixel, p, 4);
      const uint32_t alpha = texel >> 24;
      if (alpha == 255 || alpha == 0) [[likely]] {
        pixel = (alpha ? texel : pixel) & 0x00FFFFFF;
        std::memcpy(p, &pixel, 4);
        continue;
      }
      alone(i, 1);
    }
    target += r.pitch;
    v += step;
    if (v >= modulus) v -= modulus;
  }
}

// Whether an upright run's opaque groups may be blended under the diffuse colour's alpha alone.
template <class W, RunKey K>
inline constexpr bool kFades = (K.diffuse == RunColour::Constant && W::kBlendBytes &&
                                Pipeline<W, K>::Store::Keyed);

// A group of an upright run of many rows mixed down from its two texture rows' mixes across,
// times the diffuse colour. A diffuse colour whose r, g, b are 255 leaves the texels' as they
// are (x 255 / 255 is x), and where every texel is opaque (`plain`) only its alpha counts:
// true, with the group's bytes as they are in words[0] and words[1].
template <class W, RunKey K>
[[gnu::always_inline]] inline bool UprightSource(const typename W::V (&top)[4],
                                                 const typename W::V (&bottom)[4], int wy,
                                                 typename W::V diffuse, bool plain,
                                                 typename W::V (&words)[4],
                                                 const typename W::Constants& k) {
  W::Down(top, bottom, wy, words, k);
  if constexpr (K.diffuse == RunColour::Constant) {
    if constexpr (kFades<W, K>) {
      if (plain) {
        const auto s = W::Bytes(words);
        if (W::Opaque(s, k)) return words[0] = s.lo, words[1] = s.hi, true;
      }
    }
    for (auto& w : words) w = W::ProductDiv255(w, diffuse);
  }
  return false;
}

// Linear 8-8-8-8 texels of an upright run of many rows, their pixels' channels side by side:
// each texture row mixed across once for the rows that read it, each pixel row mixed down
// from its two, then multiplied and blended as FusedRow does.
template <class W, RunKey K>
void UprightLinearRows(const RunState& s, const Run& r) {
  using P = Pipeline<W, K>;
  constexpr int N = W::N;
  const auto k = W::Made(true);
  UprightRows<W> mix(s.texture, r);
  const typename P::Store store(r);
  const typename W::V diffuseWords = DiffuseWords<W, K>(r);
  const bool plain = (r.diffuse & 0xFFFFFF) == 0xFFFFFF;
  // (The one source alpha of opaque groups, and 255 less it, as the wide unit's blend takes it.)
  const int a = K.alphaOnly ? 255 : int(r.diffuse >> 24);
  const typename W::V pair = W::Set((255 - a) << 8 | a);
  const int height = s.texture.height;
  Axis rowV;  // V walked as the fetch reduces it, a row at a time
  rowV.Start(r.v0, r.rowV, 0, height, true);
  uint8_t* target = r.target;
  const bool repeats = mix.period < mix.count;
  // Most runs (a sprite's) have no mask, no repeats and whole groups: their rows written with
  // none of those tests (and two groups, the common width, with a fixed count).
  auto rows = [&](auto common) __attribute__((always_inline)) {
    constexpr bool Common = decltype(common)::value > 0;
    const int count = decltype(common)::value == 2 ? 2 : mix.count;
    for (int row = 0; row < r.rows; ++row) {
      AskAhead(r, row, target, 4);
      const int64_t v = rowV.Next();
      const int y0 = int(v >> 16), y1 = y0 + 1 == height ? 0 : y0 + 1;
      const int wy = int(v >> 8 & 255);
      // (A row weight of 0 takes the upper row alone.)
      const auto* top = mix.Row(y0, wy ? y1 : y0, Common ? count : mix.period, k);
      const auto* bottom = wy ? mix.Row(y1, y0, Common ? count : mix.period, k) : top;
      // A group's source colour: mixed down, times the diffuse colour (the repeated groups'
      // once a row).
      typename W::V repeat[UprightRows<W>::kMaxGroups][4];
      bool repeatFades[UprightRows<W>::kMaxGroups];
      if (!Common && repeats)
        for (int g = 0; g < mix.period; ++g)
          repeatFades[g] =
              UprightSource<W, K>(top[g], bottom[g], wy, diffuseWords, plain, repeat[g], k);
      for (int g = 0, from = 0; g < count; ++g) {
        typename W::V words[4];
        bool fades;
        if (!Common && repeats) {
          for (int j = 0; j < 4; ++j) words[j] = repeat[from][j];
          fades = repeatFades[from];
          if (++from == mix.period) from = 0;
        } else {
          fades = UprightSource<W, K>(top[g], bottom[g], wy, diffuseWords, plain, words, k);
        }
        const int i = g * N;
        auto write = [&](uint8_t* q, auto m, bool masked) {
          if constexpr (kFades<W, K>)
            if (fades) {
              const auto t = W::LoadPlain(q);
              store.Finish(q, W::AlphaBlend({words[0], words[1]}, t, pair, k), t, m, masked, k,
                           true);
              return true;
            }
          store.template PixelsWhole<P::KeyedMix, true>(q, words, m, masked, k);
          return true;
        };
        if constexpr (Common)
          write(target + ptrdiff_t(i) * 4, W::Set(-1), false);
        else
          store.Over(target + ptrdiff_t(i) * 4, i, std::min(N, r.n - i), write);
      }
      target += r.pitch;
    }
  };
  if (r.mask || repeats || r.n % N) return rows(std::false_type{});
  return r.n == 2 * N ? rows(std::integral_constant<int, 2>{}) : rows(std::true_type{});
}

// The run's rows one after the other, each row's stages set up again (its texture row, its
// dither thresholds) from the row's own place.
template <class W, RunKey K>
void Fused(const RunPlan&, const RunState& s, const Run& r) {
  if constexpr (Pipeline<W, K>::KeyedTexels && K.coords == RunCoords::Columns &&
                K.target == RunTarget::X8888)
    if (!r.mask && r.columns->run[size_t(r.column)] >= r.n) return KeyedRows<W, K>(s, r);
  if constexpr (Pipeline<W, K>::SideBySide && K.coords == RunCoords::Columns)
    if (r.rows > 1 && UprightRows<W>::Holds(r)) return UprightLinearRows<W, K>(s, r);
  if (r.rows <= 1) return FusedRow<W, K>(s, r);
  Run row = r;
  for (int k = 0;;) {
    AskAhead(r, k, row.target, BytesOf(Pipeline<W, K>::T));
    FusedRow<W, K>(s, row);
    if (++k == r.rows) return;
    row.target += r.pitch;
    ++row.y;
    row.u0 += r.rowU, row.v0 += r.rowV;
  }
}

// The general path: a chunk's source colours, then their modulation, then the store.
template <class W>
[[gnu::always_inline]] inline void Put(RunChunk& k, int j, const Px<W>& c) {
  W::Store(k.a + j, c.a);
  W::Store(k.r + j, c.r);
  W::Store(k.g + j, c.g);
  W::Store(k.b + j, c.b);
}
template <class W>
[[gnu::always_inline]] inline Px<W> Take(const RunChunk& k, int j) {
  return {W::Load(k.a + j), W::Load(k.r + j), W::Load(k.g + j), W::Load(k.b + j)};
}

template <class W, PixelFormat F, bool Linear, RunCoords C>
void ChunkFetch(const RunState& s, const Run& r, int from, int n, RunChunk& k) {
  Fetcher<W, F, Linear, C> fetch(s, r, from);
  for (int j = 0; j < n; j += W::N)
    Put<W>(k, j, Filter<W, F, Linear>(fetch.Group(std::min(W::N, n - j))));
}

template <class W>
void ChunkWhite(const RunState&, const Run&, int, int n, RunChunk& k) {
  for (int j = 0; j < n; j += W::N) Put<W>(k, j, Broadcast<W>(0xFFFFFFFF));
}

template <class W, RunColour D, bool AlphaOnly, RunColour S>
void ChunkModulate(const RunState&, const Run& r, int from, int n, RunChunk& k) {
  const Modulation<W, D, AlphaOnly, S> mod(r);
  for (int j = 0; j < n; j += W::N)
    Put<W>(k, j, mod.Apply(Take<W>(k, j), from + j, std::min(W::N, n - j)));
}

template <class W, RunTarget T, uint8_t P>
void ChunkStore(const RunState&, const Run& r, int from, int n, const RunChunk& k) {
  const Storer<W, T, P> store(r);
  for (int j = 0; j < n; j += W::N)
    store.Group(r.target + ptrdiff_t(from + j) * BytesOf(T), Take<W>(k, j), from + j,
                std::min(W::N, n - j));
}

inline void General(const RunPlan& p, const RunState& s, const Run& r) {
  RunChunk k;
  Run row = r;
  for (int rows = 0; rows < r.rows; ++rows) {
    for (int from = 0; from < row.n; from += RunChunk::kPixels) {
      const int n = std::min(RunChunk::kPixels, row.n - from);
      p.fetch(s, row, from, n, k);
      p.modulate(s, row, from, n, k);
      p.store(s, row, from, n, k);
    }
    row.target += r.pitch;
    ++row.y;
    row.u0 += r.rowU, row.v0 += r.rowV;
  }
}

}  // namespace
}  // namespace platform::raster
