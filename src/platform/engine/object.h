#pragma once
// Base of every scene object and component, and the reference type that
// reads as absent once its target has been destroyed.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine {

// A kind's identity: the address of one tag per class, so matching a kind is
// one compare instead of a dynamic_cast (which compares type names across
// the class tree).
using KindId = const void*;
template <class T>
KindId KindIdOf() noexcept {
    static const char tag = 0;
    return &tag;
}

// Shared between an object and every reference to it; outlives the object.
struct LifeToken {
    bool alive = true;
};

// One allocation shared by the objects and components of a cloned tree
// (engine/core/object_memory.h); freed when the last of them is deleted.
class ObjectBlock;

class Object {
public:
    // Every object's memory starts with a word saying where it came from:
    // an allocation of its own, or a share of an ObjectBlock.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    Object() = default;
    // A copy is a new object: it gets its own life token.
    Object(const Object&) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        if (token_) token_->alive = false;
    }

    bool IsAlive() const { return alive_; }
    // Made on first use: most objects (the parts of a cloned ring) are never
    // referenced, and a token each was most of a deal's allocations.
    const std::shared_ptr<LifeToken>& Token() const {
        if (!token_) {
            token_ = std::make_shared<LifeToken>();
            token_->alive = alive_;
        }
        return token_;
    }
    // The exact class's KindIdOf, for classes that declare `KindSelf` (every
    // component made with ComponentOf, GameObject); null otherwise.
    virtual KindId GetKindId() const { return nullptr; }

private:
    friend class Scene;
    void MarkDestroyed() {
        alive_ = false;
        if (token_) token_->alive = false;
    }
    mutable std::shared_ptr<LifeToken> token_;
    // Its copy while Scene::Instantiate copies a tree holding it, else null.
    mutable Object* copy_ = nullptr;
    bool alive_ = true;
};

// True when T's objects all report T's own kind id: T is final and
// declares itself as KindSelf, so an exact id match is the whole test.
template <class T>
concept MatchedById = std::is_final_v<T> && requires {
    typename T::KindSelf;
} && std::is_same_v<typename T::KindSelf, T>;

// `object` as a T, or null: by kind id where that is exact, else dynamic_cast.
template <class T, class From>
T* As(From* object) {
    if (object == nullptr) return nullptr;
    if constexpr (MatchedById<std::remove_const_t<T>>) {
        return object->GetKindId() == KindIdOf<std::remove_const_t<T>>() ? static_cast<T*>(object)
                                                                         : nullptr;
    } else {
        return dynamic_cast<T*>(object);
    }
}

// Type-erased reference: what the field visitor and clone remapping see.
class RefBase {
public:
    virtual ~RefBase() = default;
    Object* GetObject() const { return (token_ && token_->alive) ? object_ : nullptr; }
    // Points the reference at `object`; returns false (and leaves it unchanged)
    // when the object is not of the referenced kind. nullptr clears it.
    bool SetObject(Object* object) {
        if (object != nullptr && !Accepts(object)) return false;
        object_ = object;
        token_ = object != nullptr ? object->Token() : nullptr;
        return true;
    }
    virtual bool Accepts(Object* object) const = 0;
    // The kind name the reference expects, for error messages.
    virtual const char* ExpectedKind() const = 0;

protected:
    Object* object_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { SetObject(static_cast<Object*>(target)); }
    Ref(T& target) : Ref(&target) {}
    Ref(const Ref& other) : RefBase(other) {}
    Ref& operator=(const Ref& other) {
        object_ = other.object_;
        token_ = other.token_;
        return *this;
    }
    Ref& operator=(T* target) {
        SetObject(static_cast<Object*>(target));
        return *this;
    }

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    bool Accepts(Object* object) const override { return As<T>(object) != nullptr; }
    const char* ExpectedKind() const override { return T::KindName(); }
};

}  // namespace Engine
