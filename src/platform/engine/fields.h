/*
 * Sorts a member of any supported type into one of a fixed set of virtual Visit overloads, so a
 * visitor need not know the member's exact type. The call operator picks the overload at compile
 * time. Vectors and shared pointers first go through small adapters on the stack that refer to the
 * member itself, so a visitor's writes land in place. Vector elements come back through the same
 * operator, which lets vectors nest.
 */
#pragma once
// One declaration of a component's fields serves cloning, inspection by the
// automation driver, hashing and setting authored values.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace Engine {

// Only declared here: code that visits a shared asset member must include assets.h, as the cast in
// SharedAssetAccess needs the complete types.
class Asset;
class FieldVisitor;

// Shared assets (materials, textures, meshes, clips) behind one interface.
class AssetAccess {
public:
    virtual ~AssetAccess() = default;
    virtual Asset* Get() const = 0;
    virtual bool Set(const std::shared_ptr<Asset>& asset) = 0;
    virtual const char* ExpectedKind() const = 0;
};

class ArrayAccess {
public:
    virtual ~ArrayAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t size) = 0;
    virtual void VisitElement(size_t index, FieldVisitor& visitor) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(std::string_view name, int& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, Color& value) = 0;
    virtual void Visit(std::string_view name, Vec3& value) = 0;
    virtual void Visit(std::string_view name, RefBase& value) = 0;
    virtual void Visit(std::string_view name, AssetAccess& value) = 0;
    virtual void Visit(std::string_view name, ArrayAccess& value) = 0;

    template <class T>
    void operator()(std::string_view name, T& value);
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
class SharedAssetAccess final : public AssetAccess {
public:
    explicit SharedAssetAccess(std::shared_ptr<T>& slot) : slot_(slot) {}
    Asset* Get() const override { return slot_.get(); }
    // Null clears the slot and succeeds. An asset of another kind is refused and the slot keeps
    // its value: a Mesh offered to a Material slot gives false.
    bool Set(const std::shared_ptr<Asset>& asset) override {
        if (!asset) {
            slot_.reset();
            return true;
        }
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) return false;
        slot_ = std::move(typed);
        return true;
    }
    const char* ExpectedKind() const override { return T::KindName(); }

private:
    // Refers to the visited member, so a visitor must not keep the adapter after its Visit call
    // returns.
    std::shared_ptr<T>& slot_;
};

template <class T>
class VectorAccess final : public ArrayAccess {
public:
    explicit VectorAccess(std::vector<T>& vector) : vector_(vector) {}
    size_t Size() const override { return vector_.size(); }
    void Resize(size_t size) override { vector_.resize(size); }
    // The index is not checked and must be below Size(). Elements are visited with an empty name.
    void VisitElement(size_t index, FieldVisitor& visitor) override {
        // std::vector<bool> packs its bits and cannot give a bool&, so the element is copied out,
        // visited and written back.
        if constexpr (std::is_same_v<T, bool>) {
            bool element = vector_[index];
            visitor(std::string_view{}, element);
            vector_[index] = element;
        } else {
            visitor(std::string_view{}, vector_[index]);
        }
    }

private:
    std::vector<T>& vector_;
};

}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int number = static_cast<int>(value);
        Visit(name, number);
        value = static_cast<T>(number);
    } else if constexpr (detail::IsVector<T>::value) {
        detail::VectorAccess<typename T::value_type> access(value);
        Visit(name, static_cast<ArrayAccess&>(access));
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        detail::SharedAssetAccess<typename T::element_type> access(value);
        Visit(name, static_cast<AssetAccess&>(access));
    } else if constexpr (std::is_base_of_v<RefBase, T>) {
        Visit(name, static_cast<RefBase&>(value));
    } else {
        // The overloads take non-const references, so nothing converts: a double member fails to
        // compile instead of being narrowed to float.
        Visit(name, value);
    }
}

}  // namespace Engine
