#include "Lines.h"

#include <emscripten.h>
#include <emscripten/stack.h>

#include <array>
#include <cstring>
#include <type_traits>

#include "Contract.h"

// See Lines.h. The units' guards are numbered in the order the linker
// lays them out, which the page cannot know; each list unit tells, from a
// function of its own (watch/Uninstrumented.h), the number of the guard
// just begun, and the page finds the unit's first from the table.

#define FOLLOWS(Struct, layout, field)                                                  \
    static_assert(offsetof(Struct, field) == agreed::layout::field::offset,             \
                  #Struct "::" #field " lies where contract.json puts it");             \
    static_assert(std::is_same_v<decltype(Struct::field), agreed::layout::field::type>, \
                  #Struct "::" #field " has the type contract.json gives it")

namespace {

using agreed::Event;
using lines::Step;

static_assert(sizeof(Step) == agreed::event::size, "Step is as long as contract.json's event");
FOLLOWS(Step, event, head);
FOLLOWS(Step, event, address);
FOLLOWS(Step, event, value);
#undef FOLLOWS

// clang-format off
EM_JS(void, traceLines, (const Step* events, int count), {
    if (Module.traceLines) Module.traceLines(events, count);
});
// clang-format on

std::array<Step, 1 << 11> steps;
std::size_t noted = 0;
bool started = false;
int paused = 0;

bool noting() { return started && paused == 0; }

// The store noted last and not yet made, if any: its event is the last one.
const void* storing = nullptr;
std::size_t storingSize = 0;

std::uint32_t addressOf(const void* place) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place));
}

std::uint32_t valueAt(const void* place, std::size_t size) {
    std::uint32_t value = 0;
    std::memcpy(&value, place, size < sizeof value ? size : sizeof value);
    if (size == 1) value &= 0xFFU;
    if (size == 2) value &= 0xFFFFU;
    return value;
}

// The store noted last has been made by now: its value is what it left.
void settle() {
    if (storing == nullptr) return;
    steps[noted - 1].value = valueAt(storing, storingSize);
    storing = nullptr;
}

void note(Event kind, std::uint32_t above, std::uint32_t address, std::uint32_t value) {
    settle();
    if (noted == steps.size()) lines::flush();
    steps[noted++] = Step{static_cast<std::uint32_t>(kind) | above << 4, address, value};
}

void load(const void* place, std::size_t size) {
    if (!noting()) return;
    note(Event::load, static_cast<std::uint32_t>(size), addressOf(place), valueAt(place, size));
}

void store(const void* place, std::size_t size) {
    if (!noting()) return;
    note(Event::store, static_cast<std::uint32_t>(size), addressOf(place), 0);
    storing = place;
    storingSize = size;
}

// The guard begun last, and each unit's report of it, before the start.
std::uint32_t lastGuard = 0;
struct Unit {
    const char* file;
    std::uint32_t guard;
};
std::array<Unit, 16> units{};
std::size_t unitCount = 0;

}  // namespace

void lines::start() {
    if (started) return;
    started = true;
    for (std::size_t i = 0; i < unitCount; ++i) {
        note(Event::unit, units[i].guard, addressOf(units[i].file), 0);
    }
}

void lines::guard(std::uint32_t number) {
    lastGuard = number;
    if (noting()) note(Event::guard, number, 0, 0);
}

void lines::enter() {
    if (noting()) {
        note(Event::enter, 0, static_cast<std::uint32_t>(emscripten_stack_get_current()), 0);
    }
}

void lines::wrote() {
    if (noting()) note(Event::write, 0, 0, 0);
}

void lines::exit() {
    if (noting()) note(Event::exit, 0, 0, 0);
}

void lines::object(std::uint32_t list, const void* address, std::size_t size) {
    if (!noting() || address == nullptr) return;
    const auto* bytes = static_cast<const unsigned char*>(address);
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        note(Event::object, list, addressOf(bytes + at), valueAt(bytes + at, 4));
    }
}

void lines::flush() {
    settle();
    if (noted == 0) return;
    traceLines(steps.data(), static_cast<int>(noted));
    noted = 0;
}

lines::Paused::Paused() { ++paused; }

lines::Paused::~Paused() { --paused; }

// What the list's units call: a unit's report of its guards (from
// watch/Uninstrumented.h), and clang's callbacks before each load and
// store of their code.
extern "C" {

void watchedUnitGuards(const char* file) {
    if (unitCount < units.size()) units[unitCount++] = Unit{file, lastGuard};
}

void __sanitizer_cov_load1(const void* place) { load(place, 1); }
void __sanitizer_cov_load2(const void* place) { load(place, 2); }
void __sanitizer_cov_load4(const void* place) { load(place, 4); }
void __sanitizer_cov_load8(const void* place) { load(place, 8); }
void __sanitizer_cov_load16(const void* place) { load(place, 16); }
void __sanitizer_cov_store1(const void* place) { store(place, 1); }
void __sanitizer_cov_store2(const void* place) { store(place, 2); }
void __sanitizer_cov_store4(const void* place) { store(place, 4); }
void __sanitizer_cov_store8(const void* place) { store(place, 8); }
void __sanitizer_cov_store16(const void* place) { store(place, 16); }

}  // extern "C"
