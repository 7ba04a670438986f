// The program whole: its output and exit status are the same whether its
// input comes whole or in reads of any sizes; a list at its small capacity
// ends the program with the out-of-memory message and status 2.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider given(data, size);
    Handles parts;
    for (int i = given.ConsumeIntegralInRange(1, 8); i > 0; --i) {
        parts.chunks.push_back(given.ConsumeIntegralInRange<std::size_t>(1, 64));
    }
    const std::string input = given.ConsumeRemainingBytesAsString();

    const Dialogue whole = runProgram(input);
    const Dialogue inParts = runProgram(input, parts);
    expect(whole.output == inParts.output, "the same output from input in parts");
    expect(whole.status == inParts.status, "the same status from input in parts");
    expect(whole.errors.empty() && inParts.errors.empty(), "nothing on standard error");
    expect(whole.status == 1 || whole.status == 2, "exit status 1 or 2");
    const std::string trailer = "\n Out of memory\n";
    expect(whole.status != 2 || (whole.output.size() >= trailer.size() &&
                                 whole.output.compare(whole.output.size() - trailer.size(),
                                                      trailer.size(), trailer) == 0),
           "the out-of-memory message last at status 2");
    return 0;
}
