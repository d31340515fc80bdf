#pragma once
// Where objects and components live: each in an allocation of its own, or
// all the parts of a cloned tree in one block, so a clone of a ring costs
// one allocation instead of one per object and component.

#include <cstddef>
#include <new>

#include "platform/engine/object.h"

namespace Engine {

// Put before every object's memory; the header keeps the largest
// fundamental alignment, so the object after it keeps it too.
struct alignas(std::max_align_t) ObjectHeader {
    ObjectBlock* block;  // null: the object has an allocation of its own
};

class ObjectBlock {
public:
    // The bytes a Place of `size` uses up.
    static constexpr std::size_t SlotSize(std::size_t size) {
        constexpr std::size_t align = alignof(std::max_align_t);
        return sizeof(ObjectHeader) + (size + align - 1) / align * align;
    }
    // Room for slots adding up to `bytes`; held by the caller (Release
    // when done placing) as well as by every object placed in it.
    static ObjectBlock* Make(std::size_t bytes);
    // Memory for one object of `size` bytes, or null when the block is full.
    void* Place(std::size_t size);
    void Release() noexcept;

private:
    explicit ObjectBlock(std::size_t capacity) : capacity_(capacity) {}
    std::byte* Memory();

    std::size_t capacity_;
    std::size_t used_ = 0;
    std::size_t holders_ = 1;
};

}  // namespace Engine
