#pragma once
// The numbers of the side-by-side comparison with other chart programs: uniform numbers in [0, 1) from a
// counter-based generator (splitmix64 of state_i = stream * 2^32 + (i + 1) * gamma), the same on every run.

#include <cstdint>
#include <vector>

namespace qvbench {

inline std::vector<double> Uniform(uint64_t Stream, int32_t N) {
  std::vector<double> u(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) {
    uint64_t z = (Stream << 32) + uint64_t(i + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    u[static_cast<size_t>(i)] = double(z >> 11) * (1.0 / 9007199254740992.0);
  }
  return u;
}

}  // namespace qvbench
