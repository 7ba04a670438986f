#pragma once

#include <string_view>

// The programs' one road to the terminal, in place of the standard streams.
//
// Output is gathered and written out when the program is about to wait for
// input and when it ends, so every prompt is on the screen before a read
// waits. Input is taken item by item, not line by line: what a read leaves
// on a line is there for the next read. White space is blank, tab, line
// feed, vertical tab, form feed and carriage return.
//
// End of input at any read ends the program: a line end, exit status 1.
// Output that cannot be written, or input that cannot be read, ends it at
// once with exit status 3 and one line on standard error,
// "<program>: cannot write the output: <reason>" or
// "<program>: cannot read the input: <reason>"; standard error is used for
// nothing else. Standard input and output may be in non-blocking mode; reads
// and writes then wait until they can go ahead.
namespace console {

// Names the program in those lines, and makes a failed allocation end the
// program through outOfMemory().
void start(std::string_view program);

// Text as it is.
void write(std::string_view text);

// A whole number in decimal, with a minus sign if negative.
void writeNumber(int number);

// Writes out everything gathered so far.
void flush();

// Skips white space and takes the next byte, whatever it is.
char readCommand();

// Writes the prompt and reads a word, the run of bytes up to the next white
// space or the end of input, of any length; returns its first byte.
char readWord(std::string_view prompt);

// Writes the prompt and reads a whole number from -2147483648 to 2147483647:
// white space, an optional sign, digits. The character after the digits
// stays in the input, and digits that run to the end of input are a whole
// number too. Anything else is dropped up to the next white space, answered
// with a message, and asked for again.
int readNumber(std::string_view prompt);

// Ends the program with exit status 1, all output written.
[[noreturn]] void quit();

// Ends the program with "\n Out of memory" and exit status 2, after all
// earlier output.
[[noreturn]] void outOfMemory();

}  // namespace console
