/*
 * Ends the process on a broken check and cuts fuzz input into numbers and strings from a position
 * that only moves forward.
 */
#include "Harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvfuzz {

void Fail(std::string_view What, std::string_view Detail) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", int(What.size()), What.data());
  // Views need not end in a zero, so the length is passed along, cut to 4000 bytes.
  if (!Detail.empty()) std::fprintf(stderr, "  %.*s\n", int(std::min<size_t>(Detail.size(), 4000)), Detail.data());
  std::abort();
}

double TInput::Double() {
  uint64_t bits = 0;
  // Most significant byte first; missing bytes count as zero.
  for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int64_t TInput::Int64() {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
  return static_cast<int64_t>(bits);
}

std::string_view TInput::String(size_t MaxLength) {
  // A length byte of 200 with a limit of 8 gives 8, or fewer when less input is left. The view
  // points into the input.
  size_t n = std::min<size_t>(Byte(), MaxLength);
  n = std::min(n, FSize - FPos);
  std::string_view s(reinterpret_cast<const char*>(FData) + FPos, n);
  FPos += n;
  return s;
}

std::string_view TInput::Rest() {
  std::string_view s(reinterpret_cast<const char*>(FData) + FPos, FSize - FPos);
  FPos = FSize;
  return s;
}

}  // namespace qvfuzz
