// One libFuzzer program per harness: QV_FUZZ_HARNESS names the harness function.
#include "Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) { return qvfuzz::QV_FUZZ_HARNESS(Data, Size); }
