#pragma once

// Runs a piece of a program with standard input reading a given text and
// hands back what it wrote to standard output, for the list operations that
// hold a dialogue of their own.

#include <unistd.h>
#include <cstdio>
#include <string>

template <typename Action, typename Flush>
std::string dialogue(const std::string& input, Action action, Flush flush) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::fflush(in);
    std::rewind(in);
    std::fflush(stdout);
    const int savedIn = ::dup(STDIN_FILENO);
    const int savedOut = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(in), STDIN_FILENO);
    ::dup2(::fileno(out), STDOUT_FILENO);

    action();
    flush();

    ::dup2(savedIn, STDIN_FILENO);
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(savedIn);
    ::close(savedOut);
    std::string written;
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) written += static_cast<char>(c);
    std::fclose(in);
    std::fclose(out);
    return written;
}
