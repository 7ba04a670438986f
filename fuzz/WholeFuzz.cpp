// The program whole: its output and exit status are the same whether its
// input comes whole or in reads of any sizes; every prompt is out before
// it reads; it reads nothing after the end of input; a list at its small
// capacity ends the program with the out-of-memory message and status 2;
// and when it ends, the blocks left are its lists' nodes and sentinels.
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

    const Run whole = runProgram(input);
    const Run inParts = runProgram(input, parts);
    for (const Run* run : {&whole, &inParts}) {
        expectOrderly(run->dialogue);
        expectNothingLeft(*run);
    }
    expect(whole.dialogue.output == inParts.dialogue.output, "the same output from input in parts");
    expect(whole.dialogue.status == inParts.dialogue.status, "the same status from input in parts");
    expect(whole.dialogue.errors.empty() && inParts.dialogue.errors.empty(),
           "nothing on standard error");
    expect(whole.dialogue.status == 1 || whole.dialogue.status == 2, "exit status 1 or 2");
    const std::string trailer = "\n Out of memory\n";
    const std::string& output = whole.dialogue.output;
    expect(whole.dialogue.status != 2 ||
               (output.size() >= trailer.size() &&
                output.compare(output.size() - trailer.size(), trailer.size(), trailer) == 0),
           "the out-of-memory message last at status 2");
    return 0;
}
