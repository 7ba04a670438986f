#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// What the web page is shown of a program's lists, written once for both
// programs: a program's watch unit hands its lists over, and the page
// reads them through the module's exports, in Watched.cpp.
//
// The page sees a list by its head (the sentinel), the links and values
// of its nodes, and how many nodes follow the cursor, which it learns as
// traverse() and print() walk a list: on a copy, moved on to the end. It
// sees nothing else of a list, reaches it only through the public
// operations, and changes nothing in it.
namespace watched {

// How the page reads a program's nodes.
struct Nodes {
    const void* (*next)(const void* node);
    std::int32_t (*number)(const void* node);
    std::int32_t (*character)(const void* node);  // nullptr where nodes hold none
};

// A list, and how the page reads it.
struct List {
    const void* list = nullptr;
    const void* (*head)(const void* list) = nullptr;
    std::int32_t (*after)(const void* list) = nullptr;  // the nodes after the cursor's
    std::size_t size = 0;                               // its bytes, for the line trace
};

// Hands the page the list it draws, working, and, if the program has one,
// a second list whose nodes may join it. Both live as long as the program.
void watch(const Nodes& nodes, const List& working, const List& second = {});

// Whether a node type holds a character beside its number: get1().
template <class Node, class = void>
struct HoldsCharacter : std::false_type {};
template <class Node>
struct HoldsCharacter<Node, std::void_t<decltype(std::declval<const Node&>().get1())>>
    : std::true_type {};

template <class Node>
Nodes nodesOf() {
    Nodes nodes{};
    nodes.next = [](const void* node) -> const void* {
        return static_cast<const Node*>(node)->getNext();
    };
    nodes.number = [](const void* node) -> std::int32_t {
        return static_cast<const Node*>(node)->get();
    };
    if constexpr (HoldsCharacter<Node>::value) {
        nodes.character = [](const void* node) -> std::int32_t {
            return static_cast<unsigned char>(static_cast<const Node*>(node)->get1());
        };
    }
    return nodes;
}

template <class ListType>
List listOf(const ListType& list) {
    List seen;
    seen.list = &list;
    seen.size = sizeof(ListType);
    seen.head = [](const void* given) -> const void* {
        return static_cast<const ListType*>(given)->getHead();
    };
    seen.after = [](const void* given) -> std::int32_t {
        ListType copy = *static_cast<const ListType*>(given);
        std::int32_t after = 0;
        while (copy.next()) ++after;
        return after;
    };
    return seen;
}

}  // namespace watched
