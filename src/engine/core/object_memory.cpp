/*
 * Puts a header before every object's memory that tells deletion where that memory came from: an
 * allocation of its own, or a slot in a shared block. A block hands out its slots front to back
 * and counts its holders, the maker and each object placed; the last Release frees the whole
 * block.
 */
#include "engine/core/object_memory.h"

namespace Engine {

namespace {

// The block's own bookkeeping, before its slots, keeping their alignment.
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kBlockSize = (sizeof(ObjectBlock) + kAlign - 1) / kAlign * kAlign;

}  // namespace

static_assert(ObjectBlock::SlotSize(0) == sizeof(ObjectHeader));

void* Object::operator new(std::size_t size) {
    auto* header = static_cast<ObjectHeader*>(::operator new(sizeof(ObjectHeader) + size));
    header->block = nullptr;
    return header + 1;
}

void Object::operator delete(void* memory) noexcept {
    if (memory == nullptr) return;
    ObjectHeader* header = static_cast<ObjectHeader*>(memory) - 1;
    if (header->block != nullptr) {
        // The slot is not reused; the object only gives up its hold on the block.
        header->block->Release();
    } else {
        ::operator delete(header);
    }
}

std::byte* ObjectBlock::Memory() { return reinterpret_cast<std::byte*>(this) + kBlockSize; }

ObjectBlock* ObjectBlock::Make(std::size_t bytes) {
    void* memory = ::operator new(kBlockSize + bytes);
    return ::new (memory) ObjectBlock(bytes);
}

void* ObjectBlock::Place(std::size_t size) {
    const std::size_t slot = SlotSize(size);
    // Written as a subtraction so it cannot overflow; used_ stays within capacity_.
    if (slot > capacity_ - used_) return nullptr;
    auto* header = reinterpret_cast<ObjectHeader*>(Memory() + used_);
    header->block = this;
    used_ += slot;
    ++holders_;
    return header + 1;
}

void ObjectBlock::Release() noexcept {
    if (--holders_ > 0) return;
    this->~ObjectBlock();
    ::operator delete(static_cast<void*>(this));
}

}  // namespace Engine
