/*
 * Runs the case dialogue: it writes the menu, reads a command letter and adds to or prints one
 * list, over and over until q calls quit(). Each case entered becomes three nodes in a row: two
 * that hold a character, then one that holds the priority.
 */
#include <string_view>

#include "Console.h"
#include "JobEntry.h"
#include "Watch.h"

namespace {

constexpr std::string_view menu =
    "\n\n\n e--Enter a new case "
    "\n p--Print all element according to priority of case and patient. "
    "\n q--Quit the program "
    "\n  Your Choice here = ";

// 'E' - 'A' + 'a' gives 'e'; other characters pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[noreturn]] void run() {
    Job cases;
    watch(cases);
    for (;;) {
        console::write(menu);
        switch (lower(console::readCommand())) {
        case 'e':
            cases.add1(console::readWord("\n Patient Name :"));
            cases.add2(console::readWord("\n Identifier :"));
            cases.add(console::readNumber("\n Priority :"));
            break;
        case 'p':
            cases.print(cases);
            break;
        case 'q':
            console::quit();
        default:
            break;
        }
    }
}

}  // namespace

int main() {
    console::start("jobentry");
    run();
}
