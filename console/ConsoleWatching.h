#pragma once

#include <cstddef>

// For what watches a program from outside its dialogue (the web page's
// steps): where the console stands in the program's input.
namespace console::watching {

// How many bytes of input the program has taken so far: those of every
// read, less what the console holds and has not handed to the program.
std::size_t inputTaken();

}  // namespace console::watching
