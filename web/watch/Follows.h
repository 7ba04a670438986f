#pragma once

#include <cstddef>
#include <type_traits>

#include "Contract.h"

// Holds a field of a struct here to contract.json's layout of it: where it
// lies, and its type.
#define FOLLOWS(Struct, layout, field)                                                  \
    static_assert(offsetof(Struct, field) == agreed::layout::field::offset,             \
                  #Struct "::" #field " lies where contract.json puts it");             \
    static_assert(std::is_same_v<decltype(Struct::field), agreed::layout::field::type>, \
                  #Struct "::" #field " has the type contract.json gives it")
