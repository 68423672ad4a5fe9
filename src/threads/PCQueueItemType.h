#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace vistrel {

// How a queue brings its slots to life and back for items that hold managed members (strings,
// shared pointers): slots are raw memory until initialised, and items move between slots when the
// buffer is resized.
struct TPCQueueItemType {
    void (*Initialize)(void* Slot);
    void (*Finalize)(void* Slot);
    // Target and Source both hold items; Source is left moved-from.
    void (*MoveAssign)(void* Target, void* Source);
    // Target is raw memory and receives the item; Source becomes raw memory.
    void (*Relocate)(void* Target, void* Source);

    template <class T> static const TPCQueueItemType& Of() {
        static_assert(std::is_default_constructible_v<T> && std::is_nothrow_move_constructible_v<T>);
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        static const TPCQueueItemType type{
            [](void* Slot) { new (Slot) T(); },
            [](void* Slot) { static_cast<T*>(Slot)->~T(); },
            [](void* Target, void* Source) {
                *static_cast<T*>(Target) = std::move(*static_cast<T*>(Source));
            },
            [](void* Target, void* Source) {
                new (Target) T(std::move(*static_cast<T*>(Source)));
                static_cast<T*>(Source)->~T();
            },
        };
        return type;
    }
};

} // namespace vistrel
