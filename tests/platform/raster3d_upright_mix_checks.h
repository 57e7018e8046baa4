// The checks of the upright linear mix's two steps for one set of registers W, included
// once for each unit inside a namespace of its own (and, for the wide unit, between its
// marks, so that the checks are compiled for it): no include guard on purpose.
// Needs <cstdint>, <cstring>, <string>, <vector> and the unit's lanes included before.

// Every (c0, c1) byte pair down the rows at row weight wy, as the runs call the step (a weight
// of 0 as the upper row twice at 128).
template <class W>
Finding RowsAtWeight(int wy) {
  constexpr int K = W::kRowColumns;
  // Each call mixes the bytes of texels 0..K of each row: (K + 1) x 4 pairs.
  constexpr int kPairs = (K + 1) * 4;
  alignas(32) uint8_t row0[64] = {}, row1[64] = {}, out[K * 16 + 16];
  for (int first = 0; first < 65536; first += kPairs) {
    for (int k = 0; k < kPairs; ++k) {
      const int pair = (first + k) & 0xFFFF;
      row0[k] = uint8_t(pair >> 8), row1[k] = uint8_t(pair);
    }
    const bool upper = wy == 0;
    W::MixColumnRows(row0, upper ? row0 : row1, upper ? 128 : wy, out);
    for (int x = 0; x < K; ++x)
      for (int side = 0; side < 2; ++side)
        for (int c = 0; c < 4; ++c) {
          const int byte = (x + side) * 4 + c;
          int16_t got;
          std::memcpy(&got, out + x * 16 + (c * 2 + side) * 2, 2);
          const int want = row0[byte] * (256 - wy) + row1[byte] * wy - 32768;
          if (got != want)
            return "wy " + std::to_string(wy) + ", c0 " + std::to_string(row0[byte]) + ", c1 " +
                   std::to_string(row1[byte]) + ": " + std::to_string(got) + ", not " +
                   std::to_string(want);
        }
  }
  return {};
}

template <class W>
Finding AllRows() {
  for (int wy = 0; wy < 256; ++wy)
    if (Finding f = RowsAtWeight<W>(wy); !f.empty()) return f;
  return {};
}

// The one column mixed alone from four texels, against the step over a row.
template <class W>
Finding OneColumn() {
  for (int wy = 0; wy < 256; wy += 5) {
    const uint32_t t[4] = {0x00FF7F80u + uint32_t(wy), 0xFF0001FEu, 0x80FF00FFu ^ uint32_t(wy << 8),
                           0x7F80FF01u};
    alignas(16) uint8_t one[16];
    W::MixColumnPair(t[0], t[1], t[2], t[3], wy, one);
    for (int side = 0; side < 2; ++side)
      for (int c = 0; c < 4; ++c) {
        const int c0 = int(t[side] >> (8 * c) & 255), c1 = int(t[2 + side] >> (8 * c) & 255);
        int16_t got;
        std::memcpy(&got, one + (c * 2 + side) * 2, 2);
        if (got != c0 * (256 - wy) + c1 * wy - 32768)
          return "one column at wy " + std::to_string(wy) + " channel " + std::to_string(c);
      }
  }
  return {};
}

// Row sums 0..65280 (255 x 256): both ends, the middle, and a step through the rest.
std::vector<int> RowSums() {
  std::vector<int> v = {0, 1, 2, 255, 256, 32639, 32640, 32767, 32768, 32769, 65024, 65279, 65280};
  for (int m = 3; m < 65280; m += 251) v.push_back(m);
  return v;
}

// Every column weight with the row sums' pairs across.
template <class W>
Finding AllColumns() {
  constexpr int N = W::N;
  const std::vector<int> sums = RowSums();
  // Entries of four channel pairs each: (m0, m1) for N pixels, every pixel its own entry.
  alignas(32) uint8_t entries[N * 16];
  alignas(32) int32_t left[N];
  alignas(32) uint16_t weight[N];
  alignas(32) uint32_t pixels[N];
  for (int j = 0; j < N; ++j) left[j] = j * 4;
  std::vector<std::pair<int, int>> pairs;
  for (int a : sums)
    for (int b : sums) pairs.emplace_back(a, b);
  for (int wx = 0; wx < 256; ++wx) {
    for (int j = 0; j < N; ++j) weight[j] = uint16_t(wx);
    for (size_t first = 0; first < pairs.size(); first += size_t(N) * 4) {
      int m[N][4][2];
      for (int j = 0; j < N; ++j)
        for (int c = 0; c < 4; ++c) {
          const auto& [m0, m1] = pairs[(first + size_t(j * 4 + c)) % pairs.size()];
          m[j][c][0] = m0, m[j][c][1] = m1;
          const int16_t lanes[2] = {int16_t(m0 - 32768), int16_t(m1 - 32768)};
          std::memcpy(entries + j * 16 + c * 4, lanes, 4);
        }
      typename W::V out[4];
      W::MixColumns(entries, left, weight, out);
      W::StoreRaw(pixels, W::Bytes(out));
      for (int j = 0; j < N; ++j)
        for (int c = 0; c < 4; ++c) {
          const int want = (m[j][c][0] * (256 - wx) + m[j][c][1] * wx + 32768) >> 16;
          const int got = int(pixels[j] >> (8 * c) & 255);
          if (got != want)
            return "wx " + std::to_string(wx) + ", m0 " + std::to_string(m[j][c][0]) + ", m1 " +
                   std::to_string(m[j][c][1]) + ": " + std::to_string(got) + ", not " +
                   std::to_string(want);
        }
    }
  }
  return {};
}

// Upright runs of many rows, mixed across first: every pair of texel bytes across at every
// column weight (a weight of 0 as the left texel twice, as the runs give it), against
// l (256 - wx) + r wx less 2^15 in a signed 16-bit lane.
template <class W>
Finding AllAcross() {
  constexpr int N = W::N;
  alignas(32) uint8_t l[N * 4], r[N * 4];
  alignas(32) uint16_t weight[N];
  alignas(32) int16_t got[4][N], lw[4][N], rw[4][N];
  static_assert(sizeof(typename W::V) == W::N * 2);
  for (int wx = 0; wx < 256; ++wx) {
    for (int j = 0; j < N; ++j) weight[j] = uint16_t(wx);
    typename W::V w[W::kAcrossWeights];
    W::AcrossWeights(weight, w);
    for (int first = 0; first < 65536; first += N * 4) {
      for (int k = 0; k < N * 4; ++k) {
        const int pair = first + k;
        l[k] = uint8_t(pair >> 8), r[k] = uint8_t(wx == 0 ? pair >> 8 : pair);
      }
      const auto lr = W::LoadRaw(l), rr = W::LoadRaw(r);
      typename W::V out[4], lv[4], rv[4];
      W::Across(lr, rr, w, out);
      W::Words(lr, lv);
      W::Words(rr, rv);
      for (int k = 0; k < 4; ++k) {
        W::Store(got[k], out[k]);
        W::Store(lw[k], lv[k]);
        W::Store(rw[k], rv[k]);
      }
      for (int k = 0; k < 4; ++k)
        for (int j = 0; j < N; ++j) {
          const int want = lw[k][j] * (256 - wx) + rw[k][j] * wx - 32768;
          if (got[k][j] != want)
            return "across at wx " + std::to_string(wx) + ", l " + std::to_string(lw[k][j]) +
                   ", r " + std::to_string(rw[k][j]) + ": " + std::to_string(got[k][j]) + ", not " +
                   std::to_string(want);
        }
    }
  }
  return {};
}

// Every row weight with pairs of mixes across from one end of their range to the other,
// down: (a (256 - wy) + b wy + 32768) >> 16.
template <class W>
Finding AllDown() {
  constexpr int N = W::N;
  const std::vector<int> sums = RowSums();
  std::vector<std::pair<int, int>> pairs;
  for (int a : sums)
    for (int b : sums) pairs.emplace_back(a, b);
  alignas(32) int16_t a[4][N], b[4][N];
  alignas(32) uint16_t got[4][N];
  for (int wy = 0; wy < 256; ++wy)
    for (size_t first = 0; first < pairs.size(); first += size_t(N) * 4) {
      typename W::V av[4], bv[4], out[4];
      for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < N; ++j) {
          const auto& [x, y] = pairs[(first + size_t(k * N + j)) % pairs.size()];
          a[k][j] = int16_t(x - 32768), b[k][j] = int16_t(y - 32768);
        }
        av[k] = W::Load(a[k]), bv[k] = W::Load(b[k]);
      }
      W::Down(av, bv, wy, out);
      for (int k = 0; k < 4; ++k) {
        W::Store(got[k], out[k]);
        for (int j = 0; j < N; ++j) {
          const int x = a[k][j] + 32768, y = b[k][j] + 32768;
          const int want = (x * (256 - wy) + y * wy + 32768) >> 16;
          if (got[k][j] != want)
            return "down at wy " + std::to_string(wy) + ", a " + std::to_string(x) + ", b " +
                   std::to_string(y) + ": " + std::to_string(got[k][j]) + ", not " +
                   std::to_string(want);
        }
      }
    }
  return {};
}

// Every product of two channels divided by 255, truncated.
template <class W>
Finding AllProducts() {
  constexpr int N = W::N;
  alignas(32) uint16_t x[N], y[N], got[N];
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; b += N) {
      for (int j = 0; j < N; ++j) x[j] = uint16_t(a), y[j] = uint16_t(b + j);
      W::Store(got, W::ProductDiv255(W::Load(x), W::Load(y)));
      for (int j = 0; j < N; ++j)
        if (got[j] != a * y[j] / 255)
          return std::to_string(a) + " x " + std::to_string(y[j]) +
                 " / 255: " + std::to_string(got[j]);
    }
  return {};
}
