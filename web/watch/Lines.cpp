#include "Lines.h"

#include <emscripten.h>
#include <emscripten/stack.h>

#include <array>
#include <cstring>
#include <type_traits>

#include "Contract.h"
#include "Follows.h"

// See Lines.h. The units' guards are numbered in the order the linker
// lays them out, which the page cannot know; each list unit tells, from a
// function of its own (watch/Uninstrumented.h), the number of the guard
// just begun, and the page finds the unit's first from the table.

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
// Whether events are noted now: started, and not paused. The callbacks
// come before every load and store of the list's code, so they read one
// flag and do the rest inline.
bool noting = false;

void decide() { noting = started && paused == 0; }

// The store noted last and not yet made, if any: its event is the last one.
const void* storing = nullptr;
std::size_t storingSize = 0;

std::uint32_t addressOf(const void* place) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(place));
}

// The value of the Size bytes at place, widened to a word (the first four
// of a longer one).
template <std::size_t Size>
[[gnu::always_inline]] inline std::uint32_t valueAt(const void* place) {
    if constexpr (Size == 1) {
        std::uint8_t value = 0;
        std::memcpy(&value, place, 1);
        return value;
    } else if constexpr (Size == 2) {
        std::uint16_t value = 0;
        std::memcpy(&value, place, 2);
        return value;
    } else {
        std::uint32_t value = 0;
        std::memcpy(&value, place, 4);
        return value;
    }
}

std::uint32_t valueAt(const void* place, std::size_t size) {
    switch (size) {
    case 1:
        return valueAt<1>(place);
    case 2:
        return valueAt<2>(place);
    default:
        return valueAt<4>(place);
    }
}

// The store noted last has been made by now: its value is what it left.
[[gnu::noinline]] void settleStore() {
    steps[noted - 1].value = valueAt(storing, storingSize);
    storing = nullptr;
}

[[gnu::always_inline]] inline void settle() {
    if (storing != nullptr) settleStore();
}

[[gnu::always_inline]] inline void note(Event kind, std::uint32_t above, std::uint32_t address,
                                        std::uint32_t value) {
    settle();
    if (noted == steps.size()) lines::flush();
    steps[noted++] = Step{static_cast<std::uint32_t>(kind) | above << 4, address, value};
}

template <std::size_t Size>
[[gnu::always_inline]] inline void load(const void* place) {
    if (!noting) return;
    note(Event::load, Size, addressOf(place), valueAt<Size>(place));
}

template <std::size_t Size>
[[gnu::always_inline]] inline void store(const void* place) {
    if (!noting) return;
    note(Event::store, Size, addressOf(place), 0);
    storing = place;
    storingSize = Size;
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

[[gnu::weak]] bool lines::wanted() { return true; }

void lines::start() {
    if (started || !wanted()) return;
    started = true;
    decide();
    for (std::size_t i = 0; i < unitCount; ++i) {
        note(Event::unit, units[i].guard, addressOf(units[i].file), 0);
    }
}

void lines::guard(std::uint32_t number) {
    lastGuard = number;
    if (noting) note(Event::guard, number, 0, 0);
}

void lines::enter() {
    if (noting) {
        note(Event::enter, 0, static_cast<std::uint32_t>(emscripten_stack_get_current()), 0);
    }
}

void lines::wrote() {
    if (noting) note(Event::write, 0, 0, 0);
}

void lines::exit() {
    if (noting) note(Event::exit, 0, 0, 0);
}

void lines::object(std::uint32_t list, const void* address, std::size_t size) {
    if (!noting || address == nullptr) return;
    const auto* bytes = static_cast<const unsigned char*>(address);
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        note(Event::object, list, addressOf(bytes + at), valueAt<4>(bytes + at));
    }
}

void lines::flush() {
    settle();
    if (noted == 0) return;
    traceLines(steps.data(), static_cast<int>(noted));
    noted = 0;
}

lines::Paused::Paused() {
    ++paused;
    decide();
}

lines::Paused::~Paused() {
    --paused;
    decide();
}

// What the list's units call: a unit's report of its guards (from
// watch/Uninstrumented.h), and clang's callbacks before each load and
// store of their code.
extern "C" {

void watchedUnitGuards(const char* file) {
    if (unitCount < units.size()) units[unitCount++] = Unit{file, lastGuard};
}

void __sanitizer_cov_load1(const void* place) { load<1>(place); }
void __sanitizer_cov_load2(const void* place) { load<2>(place); }
void __sanitizer_cov_load4(const void* place) { load<4>(place); }
void __sanitizer_cov_load8(const void* place) { load<8>(place); }
void __sanitizer_cov_load16(const void* place) { load<16>(place); }
void __sanitizer_cov_store1(const void* place) { store<1>(place); }
void __sanitizer_cov_store2(const void* place) { store<2>(place); }
void __sanitizer_cov_store4(const void* place) { store<4>(place); }
void __sanitizer_cov_store8(const void* place) { store<8>(place); }
void __sanitizer_cov_store16(const void* place) { store<16>(place); }

}  // extern "C"
