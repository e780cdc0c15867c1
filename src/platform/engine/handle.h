#pragma once
// Handles of objects and components: ids of the world's object pool, so a Ref to a destroyed
// object reads as empty even after its slot has been reused, and a handle of another world (or
// of an engine that is gone) reads as empty too.
#include "platform/engine/slot_map.h"

namespace ts {

struct ObjectSlotTag;
using Handle = SlotId<ObjectSlotTag>;
struct RoutineSlotTag;
using RoutineId = SlotId<RoutineSlotTag>;   // empty once the routine ends, and in any other engine

// A killed handle reads as empty at once; its slot stays taken until the deferred free
// releases it, so nothing newer can take it within the frame.
class ObjectSlots {
public:
    Handle Add(void* p) { return map_.Insert(p); }
    void Kill(Handle h) { if (void** p = map_.Find(h)) *p = nullptr; }
    void Release(Handle h) { map_.Erase(h); }                // the slot may be reused
    void* Get(Handle h) const { void* const* p = map_.Find(h); return p ? *p : nullptr; }

private:
    SlotMap<void*, ObjectSlotTag, SlotStorage::Flat> map_;
};

// The object or component a handle names in the running engine's world; nullptr when none
// runs or the handle is of another world. Refs resolve through it.
void* FindInRunningWorld(Handle h);

}  // namespace ts
