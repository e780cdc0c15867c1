#pragma once
// Generational slots: the one pool behind object, routine and tween ids. An id reads as empty
// once its value is erased (even after the slot is reused) and in any pool but the one that
// made it, so an id that outlives its engine or comes from another world finds nothing.
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ts {

// Tag: keeps the ids of different pools apart as types (an object handle is no tween id).
template <class Tag>
struct SlotId {
    uint32_t index = 0;        // slot + 1; 0 never names a value
    uint32_t generation = 0;   // the slot's use when the id was made
    uint32_t world = 0;        // the stamp of the pool that made it
    explicit operator bool() const { return index != 0; }
    bool operator==(const SlotId&) const = default;
};

// Every pool takes a stamp no other pool of this run has had. The counter only grows: going
// back would let a stale id match a new pool again, so no reset touches it.
inline uint32_t NextSlotMapStamp() {
    static std::atomic<uint32_t> last{0};
    return ++last;
}

// Stable: values live in chunks that never move, so a value's address holds while others come
// and go (a routine's promise points at its entry; a tween's callback may start new tweens).
// Flat: one array, one load less per lookup, for values nothing points into (object pointers).
enum class SlotStorage { Stable, Flat };

template <class T, class Tag, SlotStorage Storage = SlotStorage::Stable>
class SlotMap {
public:
    using Id = SlotId<Tag>;

    SlotMap() : stamp_(NextSlotMapStamp()) {}
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;

    Id Insert(T value);                      // a freed slot first, else a new one; the old value is replaced here
    void Erase(Id id);                       // the id and its copies read empty; the value stays until reuse
    T* Find(Id id);                          // nullptr for an erased id or another pool's
    const T* Find(Id id) const { return const_cast<SlotMap*>(this)->Find(id); }

    // Passes over every live value by slot, in slot order; values inserted during a pass land
    // at the end or in a freed slot.
    size_t SlotCount() const { return count_; }
    T* AtSlot(size_t slot) { Slot& s = SlotAt(slot); return Live(s) ? &s.value : nullptr; }
    const T* AtSlot(size_t slot) const { return const_cast<SlotMap*>(this)->AtSlot(slot); }
    Id IdAt(size_t slot) const { return {static_cast<uint32_t>(slot + 1), SlotAtConst(slot).generation, stamp_}; }

    size_t Size() const { return live_; }
    void Clear();                            // every value destroyed; ids made before read empty
    uint32_t Stamp() const { return stamp_; }

private:
    static constexpr size_t kChunkBits = 6, kChunk = size_t{1} << kChunkBits;
    // The generation is odd while the slot holds a value and even while it is free, so one
    // comparison with an id (always odd) tells both that the slot is taken and by whom. It comes
    // first, so a pass that asks it reads the same cache line as the value's first fields.
    struct Slot {
        uint32_t generation = 0;
        T value{};
    };
    static bool Live(const Slot& s) { return (s.generation & 1) != 0; }
    static constexpr bool kStable = Storage == SlotStorage::Stable;
    Slot& SlotAt(size_t slot) {
        if constexpr (kStable) return chunks_[slot >> kChunkBits][slot & (kChunk - 1)];
        else return flat_[slot];
    }
    const Slot& SlotAtConst(size_t slot) const { return const_cast<SlotMap*>(this)->SlotAt(slot); }
    void Grow();                             // room for slot count_

    std::vector<std::unique_ptr<Slot[]>> chunks_;   // Stable
    std::vector<Slot> flat_;                        // Flat
    std::vector<uint32_t> free_;
    size_t count_ = 0, live_ = 0;
    uint32_t stamp_;
};

template <class T, class Tag, SlotStorage Storage>
typename SlotMap<T, Tag, Storage>::Id SlotMap<T, Tag, Storage>::Insert(T value) {
    size_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        Grow();
        slot = count_++;
    }
    Slot& s = SlotAt(slot);
    s.value = std::move(value);
    s.generation++;
    ++live_;
    return {static_cast<uint32_t>(slot + 1), s.generation, stamp_};
}

template <class T, class Tag, SlotStorage Storage>
void SlotMap<T, Tag, Storage>::Grow() {
    if constexpr (kStable) {
        if ((count_ >> kChunkBits) >= chunks_.size()) chunks_.push_back(std::make_unique<Slot[]>(kChunk));
    } else {
        flat_.emplace_back();
    }
}

template <class T, class Tag, SlotStorage Storage>
void SlotMap<T, Tag, Storage>::Erase(Id id) {
    if (!Find(id)) return;
    SlotAt(id.index - 1).generation++;
    --live_;
    free_.push_back(id.index - 1);
}

template <class T, class Tag, SlotStorage Storage>
T* SlotMap<T, Tag, Storage>::Find(Id id) {
    if (id.index == 0 || id.index > count_ || id.world != stamp_) return nullptr;
    Slot& s = SlotAt(id.index - 1);
    return s.generation == id.generation ? &s.value : nullptr;
}

template <class T, class Tag, SlotStorage Storage>
void SlotMap<T, Tag, Storage>::Clear() {
    // Generations go on from where they were, so ids of the cleared values stay empty; slot 0
    // is handed out first again.
    free_.clear();
    for (size_t i = count_; i-- > 0;) {
        Slot& s = SlotAt(i);
        s.value = T{};
        if (Live(s)) s.generation++;
        free_.push_back(static_cast<uint32_t>(i));
    }
    live_ = 0;
}

}  // namespace ts
