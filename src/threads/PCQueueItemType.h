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
    void (*Initialize)(void* slot);
    void (*Finalize)(void* slot);
    // Target and Source both hold items; Source is left moved-from.
    void (*MoveAssign)(void* target, void* source);
    // Target is raw memory and receives the item; Source becomes raw memory.
    void (*Relocate)(void* target, void* source);

    template <class T> static const TPCQueueItemType& Of() {
        static_assert(std::is_default_constructible_v<T> && std::is_nothrow_move_constructible_v<T>);
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        static const TPCQueueItemType type{
            [](void* slot) { new (slot) T(); },
            [](void* slot) { static_cast<T*>(slot)->~T(); },
            [](void* target, void* source) {
                *static_cast<T*>(target) = std::move(*static_cast<T*>(source));
            },
            [](void* target, void* source) {
                new (target) T(std::move(*static_cast<T*>(source)));
                static_cast<T*>(source)->~T();
            },
        };
        return type;
    }
};

} // namespace vistrel
