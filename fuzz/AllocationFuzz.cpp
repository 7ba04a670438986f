// Every allocation after the N-th fails: the run ends with status 2, and
// its output is the full run's up to the allocation that failed, to the
// byte, then the out-of-memory message.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>

#include "Allocations.h"
#include "Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider given(data, size);
    const auto allowed = given.ConsumeIntegral<std::uint16_t>();
    const std::string input = given.ConsumeRemainingBytesAsString();

    std::size_t made = 0;
    const Dialogue full = runProgram(input, {}, std::numeric_limits<std::size_t>::max(), &made);
    if (made == 0) return 0;
    const std::size_t failed = allowed % std::min<std::size_t>(made, 1 << 16) + 1;
    const std::string before = full.output.substr(0, allocations::writtenAt(failed));
    const Dialogue failing = runProgram(input, {}, failed - 1);
    expect(failing.status == 2, "exit status 2");
    expect(failing.errors.empty(), "nothing on standard error");
    expect(failing.output == before + "\n Out of memory\n",
           "the full run's output up to the failed allocation, then the out-of-memory message");
    return 0;
}
