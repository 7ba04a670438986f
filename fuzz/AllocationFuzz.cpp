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

    const Run full = runProgram(input);
    if (full.made == 0) return 0;
    const std::size_t failed = allowed % std::min<std::size_t>(full.made, 1 << 16) + 1;
    const std::string before = full.dialogue.output.substr(0, allocations::writtenAt(failed));
    const Run failing = runProgram(input, {}, failed - 1);
    expectOrderly(failing.dialogue);
    expect(failing.dialogue.status == 2, "exit status 2");
    expect(failing.dialogue.errors.empty(), "nothing on standard error");
    expect(failing.dialogue.output == before + "\n Out of memory\n",
           "the full run's output up to the failed allocation, then the out-of-memory message");
    return 0;
}
