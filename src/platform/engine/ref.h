#pragma once
// Ref<T>: what game code keeps instead of a pointer to an object or component. It reads as empty
// from the moment its target is destroyed (destruction itself is deferred to the end of the frame).
#include "platform/engine/handle.h"

#include <type_traits>

namespace ts {

class Object;
class Component;

// T may be incomplete where a Ref<T> is declared (a class can hold a static Ref to itself).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);   // NOLINT: a raw pointer to a live target converts freely
    Ref(T& r) : Ref(&r) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    T* get() const {
        static_assert(std::is_base_of_v<Object, T> || std::is_base_of_v<Component, T>,
                      "Ref<T> holds objects and components only");
        using Base = std::conditional_t<std::is_base_of_v<Object, T>, Object, Component>;
        void* p = FindInRunningWorld(handle_);
        return p ? static_cast<T*>(static_cast<Base*>(p)) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "Ref is empty: its target was destroyed or never set. Test it with if (ref) first.");
        return p;
    }
    T& operator*() const { return *operator->(); }
    Handle handle() const { return handle_; }
    void reset() { handle_ = {}; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }

private:
    Handle handle_;
};

}  // namespace ts
