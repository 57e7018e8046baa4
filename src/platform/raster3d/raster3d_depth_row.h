#pragma once
// One row of the 3D rasterizer's depth buffer, kept as a description instead of written out
// where the draws allow it: a row cleared or drawn whole at one depth is that one value, and
// spans at one depth that pass the test wholly are kept as one run over the row, its pixels
// marked. A screen fade (two triangles at one depth over every row) then never touches the
// depth buffer's memory, nor do sprites side by side at one depth.
#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace platform::raster {

struct DepthRow {
  // No depth of the row lies below this (NaN: unknown).
  float min = 1.0f;
  // A uniform row holds `base` everywhere outside the run, and its memory is stale.
  float base = 1.0f;
  bool uniform = false;
  // The run: the pixels marked in `cover`, all within runFrom..runTo (inclusive; none when
  // runFrom > runTo), are runZ, whatever the memory or the base holds there. Sprites drawn
  // side by side at one depth leave spans that need not touch; keeping them all marked writes
  // none of them out until another depth needs the memory.
  float runZ = 0;
  int32_t runFrom = 0, runTo = -1;
  // A bit a pixel, the row's own words (unmarked outside the run), `coverStride` words apart:
  // the rasterizer keeps the same word of every row side by side, so that a sprite's rows
  // find their marks in a few cache lines.
  int32_t coverStride = 1;
  uint64_t* cover = nullptr;

  bool HasRun() const { return runFrom <= runTo; }
  bool Lazy() const { return uniform || HasRun(); }
  // Word w of the marks.
  uint64_t& Word(int w) const { return cover[ptrdiff_t(w) * coverStride]; }
  bool Marked(int x) const { return Word(x >> 6) >> (x & 63) & 1; }

  // The depth at x, from the description or the memory.
  float At(const float* memory, int x) const {
    if (x >= runFrom && x <= runTo && Marked(x)) return runZ;
    return uniform ? base : memory[x];
  }

  // The whole row becomes z.
  void SetAll(float z) {
    if (HasRun()) Unmark();
    uniform = true;
    base = min = z;
    runFrom = 0;
    runTo = -1;
  }

  // Writes the described depths out, so the memory alone holds the row.
  void Materialize(float* memory, int width);

  // The words of a row's marks that a span's pixels fall in, and their bits there: found once
  // for a span drawn on many rows.
  struct SpanBits {
    int first, last;
    uint64_t head, tail;  // of the first word, and of the last (one word: `head`, tail 0)
    SpanBits(int from, int to)
        : first(from >> 6),
          last(to >> 6),
          head(Bits(from & 63, first == last ? to & 63 : 63)),
          tail(first == last ? 0 : Bits(0, to & 63)) {}
  };

  // A span from..to at depth z, tested less-or-equal: when the description shows that every
  // pixel of it passes, the span's depths are taken in (mostly without touching memory) and
  // true returned; otherwise nothing changes and the caller tests the pixels one by one.
  // `bits`: the span's marks (found once for a span drawn on many rows).
  [[gnu::always_inline]] bool PassWhole(float* memory, int width, int from, int to, float z,
                                        const SpanBits& bits) {
    // Most often a row drawn at one depth is drawn at it again.
    if (!HasRun()) {
      if (uniform && z == base && SameBits(z, base)) return true;
    } else if (AtRunDepth(width, from, to, z)) {
      TakeAtRunDepth(width, from, to, z, bits);
      return true;
    }
    return Take(memory, width, from, to, z);
  }

  // PassWhole for the same span on `count` rows one after the other (memory `pitch` floats
  // apart), as far as they pass: how many did. Rows that hold a run at z (sprites side by side)
  // are taken in together, their marks a word column at a time (the rasterizer lays the same
  // word of consecutive rows side by side); any other row as PassWhole takes it.
  [[gnu::always_inline]] static int PassWholeRows(DepthRow* rows, int count, float* memory,
                                                  size_t pitch, int width, int from, int to,
                                                  float z, const SpanBits& bits) {
    // (The span's marks held apart from the rows' words they are stored to.)
    const SpanBits marks = bits;
    // (Whole rows, and a single one, as PassWhole takes each.)
    if (count == 1 || (from == 0 && to == width - 1)) {
      for (int r = 0; r < count; ++r)
        if (!rows[r].PassWhole(memory + size_t(r) * pitch, width, from, to, z, marks)) return r;
      return count;
    }
    // (min, base, -, runZ) against z's bits, (runFrom, runTo) less (from + 1, to) (their signs
    // in the high bytes), packed and tested at once.
    const __m128i zs = _mm_set1_epi32(int(BitsOf(z))), span = _mm_setr_epi32(from + 1, to, 0, 0);
    const int wanted = z == z ? 0x2C3 : -1;  // (not a number: each test)
    for (int r = 0; r < count;) {
      DepthRow* const group = rows + r;
      int n = 0, widest = 0;
      // The span's first and last words (of one word, the tail marks nothing) of each row.
      uint64_t* const heads = group->cover + ptrdiff_t(marks.first) * group->coverStride;
      uint64_t* const tails = group->cover + ptrdiff_t(marks.last) * group->coverStride;
      for (; r + n < count; ++n) {
        DepthRow& row = group[n];
        // Mostly the run and the bound are z's bits, the base is not and the run holds the span
        // already; else each test.
        const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&row));
        const __m128i run = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&row.runFrom));
        if ((_mm_movemask_epi8(
                 _mm_packs_epi32(_mm_cmpeq_epi32(held, zs), _mm_sub_epi32(run, span))) &
             0xACF) != wanted) {
          if (!(row.HasRun() && SameBits(z, row.runZ) && z <= row.min &&
                !(row.uniform && SameBits(z, row.base))))
            break;
          // (A frame's runs soon reach past its sprites' spans.)
          if (from < row.runFrom || to > row.runTo) {
            row.runFrom = std::min(row.runFrom, from), row.runTo = std::max(row.runTo, to);
            widest = std::max(widest, row.runTo - row.runFrom);
          }
        }
        heads[n] |= marks.head;
        tails[n] |= marks.tail;
      }
      if (n == 0 && !group->PassWhole(memory + size_t(r) * pitch, width, from, to, z, marks))
        return r;
      for (int w = marks.first + 1; w < marks.last; ++w)
        for (int i = 0; i < n; ++i)
          group->cover[ptrdiff_t(w) * group->coverStride + i] = ~uint64_t(0);
      for (int i = 0; widest >= width - 1 && i < n; ++i)  // (else none reaches both ends)
        if (group[i].runFrom == 0 && group[i].runTo == width - 1) group[i].WholeIfMarked(z);
      r += std::max(n, 1);
    }
    return count;
  }

 private:
  bool Take(float* memory, int width, int from, int to, float z);
  // Sprites side by side: a span at the run's depth in front of the whole row (not all of it).
  // Every pixel passes and the run takes the span in, whatever it covers now; the bound stays,
  // no depth lying below it.
  bool AtRunDepth(int width, int from, int to, float z) const {
    return HasRun() && SameBits(z, runZ) && z <= min && !(uniform && SameBits(z, base)) &&
           !(from == 0 && to == width - 1);
  }
  void TakeAtRunDepth(int width, int from, int to, float z, const SpanBits& bits) {
    Mark(bits);
    runFrom = std::min(runFrom, from);
    runTo = std::max(runTo, to);
    if (runFrom == 0 && runTo == width - 1) WholeIfMarked(z);
  }
  // Clears the run's marks.
  void Unmark();
  // Whether every pixel of from..to is marked, and whether none is.
  void Coverage(int from, int to, bool& all, bool& none) const;
  // (Spans in one word or two, whichever, without a branch: they come in no pattern.)
  void Mark(const SpanBits& bits) {
    Word(bits.first) |= bits.head;
    for (int w = bits.first + 1; w < bits.last; ++w) Word(w) = ~uint64_t(0);
    Word(bits.last) |= bits.tail;
  }
  // A run (at z) reaching both ends is the whole row when every pixel of it is marked.
  void WholeIfMarked(float z);
  // The bits lo..hi (within one word) of a word.
  static uint64_t Bits(int lo, int hi) { return ~uint64_t(0) >> (63 - hi) & ~uint64_t(0) << lo; }
  static uint32_t BitsOf(float a) { return std::bit_cast<uint32_t>(a); }
  static bool SameBits(float a, float b) { return BitsOf(a) == BitsOf(b); }
};
static_assert(offsetof(DepthRow, base) == 4 && offsetof(DepthRow, runZ) == 12 &&
              offsetof(DepthRow, runTo) == offsetof(DepthRow, runFrom) + 4);

}  // namespace platform::raster
