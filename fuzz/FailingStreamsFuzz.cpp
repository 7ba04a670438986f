// Input or output that fails after some bytes: the program ends with
// status 3 and one line on standard error, and writes nothing after the
// failure; until then its dialogue is the full run's.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider given(data, size);
    const bool reading = given.ConsumeBool();
    const auto after = given.ConsumeIntegralInRange<std::size_t>(0, 1 << 16);
    const int error = given.PickValueInArray({EIO, ENOSPC, EPIPE, EBADF, EISDIR});
    const std::string input = given.ConsumeRemainingBytesAsString();

    Handles handles;
    (reading ? handles.readError : handles.writeError) = error;
    (reading ? handles.readFailsAfter : handles.writeFailsAfter) = after;
    const Dialogue full = runProgram(input).dialogue;
    const Dialogue failing = runProgram(input, handles).dialogue;
    expectOrderly(failing);
    expect(full.output.compare(0, failing.output.size(), failing.output) == 0,
           "the full run's output up to the failure");
    if (failing.status != 3) {
        // The program ended before it reached the failure.
        expect(failing.output == full.output && failing.status == full.status,
               "the full run's dialogue where nothing failed");
        expect(reading || full.output.size() <= after, "a failed write to end the program");
        return 0;
    }
    const std::string line = std::string(PROGRAM) + ": cannot " +
                             (reading ? "read the input" : "write the output") + ": " +
                             std::strerror(error) + "\n";
    expect(failing.errors == line, "one line on standard error that says what failed and why");
    expect(reading || failing.output.size() == after, "all output up to the failed write");
    return 0;
}
