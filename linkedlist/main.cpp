/*
 * Runs the list dialogue: it writes the menu, reads a command letter and applies it to one working
 * list, over and over until q calls quit(). A second list serves the merge command alone, which
 * fills it, hands its nodes to the working list and starts it anew. Reverse, merge, replace,
 * search and remove first test for an empty working list and answer with a message.
 */
#include <string_view>

#include "Console.h"
#include "LinkedList.h"
#include "Watch.h"

namespace {

constexpr std::string_view menu =
    "\n e--Enter a new node "
    "\n i--Reverse the list "
    "\n c--Copy the list"
    "\n a--Add two lists "
    "\n r--Replace a node with new node "
    "\n s--Search or Find the number "
    "\n d--Remove node "
    "\n t--Traverse the linked list "
    "\n q--Quit the program "
    "\n   cmd>  ";

constexpr std::string_view noList = "\n First create the list ";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[noreturn]] void run() {
    List working;
    List second;
    // The merge command later assigns to second but keeps the same object, so a reference or
    // pointer taken here still finds the current list.
    watch(working, second);
    for (;;) {
        console::write(menu);
        switch (lower(console::readCommand())) {
        case 'e':
            working.add(console::readNumber("\n Enter a number to enter in the node :"));
            break;
        case 'i':
            if (working.sizelist() == 0) {
                console::write(" \n There is no element in the list to reverse \n");
            } else {
                working.reverse(working.getHead());
            }
            break;
        case 'c':
            working.copy(working.getHead());
            break;
        case 'a':
            // Merging into an empty list would leave its cursor absent or on the sentinel, and the
            // next add would go in front of the merged nodes.
            if (working.sizelist() == 0) {
                console::write("First create first list");
            } else {
                // A working list of 1, 2 becomes 1, 2, 11, 12, 13, 14, 15. The cursor does not
                // move: if it was on 2, the next number entered follows the 2.
                for (int value = 11; value <= 15; ++value) second.add(value);
                working.addLists(working, second);
                // The temporary's sentinel outlives it, as List has no destructor to release it.
                second = List();  // the old one is used up; the next merge fills this one
            }
            break;
        case 'r':
            if (working.sizelist() == 0) {
                console::write(noList);
            } else {
                // The new value is asked for first; replace() then asks for the position.
                working.replace(console::readNumber("\n enter element to replace = "));
            }
            break;
        case 's':
            if (working.sizelist() == 0) {
                console::write(noList);
            } else {
                const int number = console::readNumber("Enter number to find ");
                console::writeNumber(number);
                console::write(working.find(number) == 1 ? " exists in list\n"
                                                         : " does not exists in list\n");
            }
            break;
        case 'd':
            if (working.sizelist() == 0) {
                console::write(noList);
            } else {
                working.remove();
            }
            break;
        case 't':
            working.traverse(working);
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
    console::start("linkedlist");
    run();
}
