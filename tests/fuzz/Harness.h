#pragma once
// The fuzz harnesses: each takes one input and runs it through a reader and whatever may follow a successful
// read (writing back, reading again, drawing). Input the reader refuses with its own error is fine; anything
// else (a crash, a sanitizer report, an exception of another kind, a write-back that does not read back the
// same) is a finding and ends the process with a message. The libFuzzer programs call them for every input,
// the regression test for every file kept under regressions/ and corpus/.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvfuzz {

using THarness = int (*)(const uint8_t* Data, size_t Size);

int FuzzForm(const uint8_t* Data, size_t Size);
int FuzzPath(const uint8_t* Data, size_t Size);
int FuzzFormat(const uint8_t* Data, size_t Size);
int FuzzDateISO(const uint8_t* Data, size_t Size);
int FuzzCsv(const uint8_t* Data, size_t Size);

// Reports a broken expectation and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(std::string_view What, std::string_view Detail = {});
inline void Check(bool Condition, std::string_view What, std::string_view Detail = {}) {
  if (!Condition) Fail(What, Detail);
}

// Takes an input apart: single bytes, numbers and strings, each from the front; what is left at the end.
// Running out gives zeros and empty strings, so every input is usable.
class TInput {
 public:
  TInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  bool Bool() { return (Byte() & 1) != 0; }
  double Double();
  int64_t Int64();
  // A string of at most MaxLength bytes, its length given by the next byte.
  std::string_view String(size_t MaxLength = 32);
  std::string_view Rest();

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

}  // namespace qvfuzz
