/*
 * Turns the declared fields of components and static records into JSON, writes JSON values back
 * into them, and reduces the running state to one hash. All of it hangs on FieldVisitor:
 * JsonReader copies fields out, JsonSetter checks or writes them, and HashVisitor feeds them to a
 * Hasher. SetFields runs a JsonSetter twice over the same record, so the record's callback has to
 * present the same fields on both runs. References to objects leave as paths in both the JSON and
 * the hash, and a reference to a component is shown through the object that owns it.
 */
#include "engine/automation/automation_fields.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>

#include "engine/core/object_paths.h"
#include "engine/ui/ui_system.h"
#include "platform/orbit_camera.h"

namespace Engine::Automation {

namespace {

// The first non-empty text in the object's subtree, depth first.
std::string ShownText(const GameObject& object) {
    // The object's own text wins over its children's; an empty one does not count, so the search
    // goes on below it.
    if (const auto* text = object.GetComponent<Text>(); text != nullptr && !text->text.empty())
        return text->text;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        const GameObject* child = object.Child(i);
        // An inactive child hides its whole subtree from the search. The object the search starts
        // at is not tested.
        if (!child->ActiveInHierarchy()) continue;
        std::string found = ShownText(*child);
        if (!found.empty()) return found;
    }
    return "";
}

}  // namespace

Json ControlsJson(Runtime& runtime, Scene& scene) {
    Json controls = Json::array();
    const auto isStick = [](const GameObject& object) {
        return object.GetComponent<Joystick>() != nullptr;
    };
    // isStick goes along so that objects with a Joystick are listed besides the ordinary controls.
    for (GameObject* object : UISystem::Controls(scene, false, isStick)) {
        // The result is dereferenced at once, so this relies on Controls returning only objects
        // that have a visible rect.
        const Rect rect = *VisibleCanvasRect(*object);
        // Both corners are converted and the size is taken from their difference, so canvas
        // scaling reaches width and height too. Corners landing at (10, 20) and (110, 70) give the
        // rect [10, 20, 100, 50].
        const Vec2 from = runtime.canvas.CanvasToScreen({rect.x, rect.y});
        const Vec2 to = runtime.canvas.CanvasToScreen({rect.x + rect.width, rect.y + rect.height});
        controls.push_back(
            {{"path", object->Path()},
             {"rect", Json::array({FloatJson(from.x), FloatJson(from.y), FloatJson(to.x - from.x),
                                   FloatJson(to.y - from.y)})},
             {"text", ShownText(*object)}});
    }
    return controls;
}

Json FloatJson(float value) {
    // JSON has no notation for NaN or infinity, so these become null.
    if (!std::isfinite(value)) return nullptr;
    if (value == 0) value = 0;  // -0 reads as 0
    // Shortest text that reads back as this float, then that text as a
    // double, so the dump shows what a person would write.
    char text[32];
#if defined(__cpp_lib_to_chars)
    // to_chars writes no terminator. Keeping one byte back leaves room for the one strtod needs
    // below.
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, value);
    if (error != std::errc()) return static_cast<double>(value);
    *end = '\0';
#else
    // Libraries without floating-point to_chars: the fewest digits that
    // read back as the same float give the same text.
    for (int digits = 1; digits <= 9; ++digits) {
        // Nine significant digits are enough to tell any two floats apart, so the loop ends with a
        // text that reads back exactly.
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        // For 0.1f the first try, "0.1", already reads back as the same float and the loop stops
        // there.
        if (std::strtof(text, nullptr) == value) break;
    }
#endif
    // Parsing as a double matters: "0.1" becomes the double nearest to 0.1, which is dumped as
    // 0.1, whereas widening the float would carry its rounding error into the output.
    return std::strtod(text, nullptr);
}

Json Vec3Json(const Vec3& value) {
    return Json::array({FloatJson(value.x), FloatJson(value.y), FloatJson(value.z)});
}

namespace {

// Maps either kind of reference target to a game object: the object itself, or the one a component
// sits on. Null and other kinds of Object give null.
GameObject* OwningObject(Object* object) {
    if (object == nullptr) return nullptr;
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) return gameObject;
    if (auto* component = dynamic_cast<Component*>(object)) return &component->GetGameObject();
    return nullptr;
}

// Writes each visited field into the JSON value it was given. The same class fills objects and
// lists, since Put looks at the type of the target, which must therefore be set to an object or
// array beforehand.
class JsonReader final : public FieldVisitor {
public:
    explicit JsonReader(Json& target) : target_(target) {}

    void Visit(std::string_view name, int& value) override { Put(name, value); }
    void Visit(std::string_view name, float& value) override { Put(name, FloatJson(value)); }
    void Visit(std::string_view name, bool& value) override { Put(name, value); }
    void Visit(std::string_view name, std::string& value) override { Put(name, value); }
    void Visit(std::string_view name, Color& value) override {
        Put(name, Json::array({FloatJson(value.r), FloatJson(value.g), FloatJson(value.b),
                               FloatJson(value.a)}));
    }
    void Visit(std::string_view name, Vec3& value) override { Put(name, Vec3Json(value)); }
    void Visit(std::string_view name, RefBase& value) override { Put(name, ReferenceJson(value)); }
    void Visit(std::string_view name, AssetAccess& value) override {
        // An asset is shown by name, the same form JsonSetter looks up; an empty slot becomes
        // null.
        const Asset* asset = value.Get();
        Put(name, asset != nullptr ? Json(asset->name) : Json(nullptr));
    }
    void Visit(std::string_view name, ArrayAccess& value) override {
        Json list = Json::array();
        // A second reader with an array as its target collects the elements. An element that is
        // itself a list lands here again, which gives lists of lists.
        JsonReader elements(list);
        for (size_t i = 0; i < value.Size(); ++i) value.VisitElement(i, elements);
        Put(name, std::move(list));
    }

private:
    void Put(std::string_view name, Json value) {
        // Elements of a list go in by position, so the name passed with them is dropped.
        if (target_.is_array()) {
            target_.push_back(std::move(value));
        } else {
            target_[std::string(name)] = std::move(value);
        }
    }

    Json& target_;
};

std::string Shown(const Json& value) {
    // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
    // would throw while an error message is being built.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Keeps error messages short: 57 characters plus the three dots make exactly 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Two passes over a record: the first only checks, the second writes, so
// one bad value leaves the whole record as it was.
class JsonSetter final : public FieldVisitor {
public:
    // With apply false the visitor changes no field and only fills error and seen. The values,
    // assets and scene are held by reference or pointer and must outlive the visitor.
    JsonSetter(const Json& values, const AssetLibrary& assets, const Scene* scene, bool apply)
        : values_(values), assets_(assets), scene_(scene), apply_(apply) {}

    // The first failure only; it stays empty while everything fits.
    std::string error;
    // Names that are both declared by the record and present in the values. SetFields compares the
    // given keys with this set to find unknown ones.
    std::set<std::string, std::less<>> seen;

    // Accepts JSON integers only, so 1.0 is refused although its value is whole. A field that is
    // not among the values is left alone, as in the other overloads.
    void Visit(std::string_view name, int& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        std::int64_t number = 0;
        if (given->is_number_unsigned()) {
            const auto unsignedNumber = given->get<std::uint64_t>();
            // An unsigned number too big for int is replaced by the largest int64, which the range
            // check below refuses. A plain cast could wrap instead: 18446744073709551615 would
            // turn into -1 and pass.
            number = unsignedNumber > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                         ? std::numeric_limits<std::int64_t>::max()
                         : static_cast<std::int64_t>(unsignedNumber);
        } else if (given->is_number_integer()) {
            number = given->get<std::int64_t>();
        } else {
            return Fail(name, "a whole number", *given);
        }
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return Fail(name, "a 32-bit whole number", *given);
        }
        if (apply_) value = static_cast<int>(number);
    }
    void Visit(std::string_view name, float& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        float number = 0;
        if (!ReadFloat(*given, number)) return Fail(name, "a finite number", *given);
        if (apply_) value = number;
    }
    void Visit(std::string_view name, bool& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        if (!given->is_boolean()) return Fail(name, "true or false", *given);
        if (apply_) value = given->get<bool>();
    }
    void Visit(std::string_view name, std::string& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        if (!given->is_string()) return Fail(name, "a string", *given);
        if (apply_) value = given->get<std::string>();
    }
    void Visit(std::string_view name, Color& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        // Alpha starts at 1, so [0.5, 0, 0] gives an opaque colour; a fourth element overwrites
        // it.
        float parts[4] = {0, 0, 0, 1};
        if (!ReadFloats(*given, parts, 3, 4)) {
            return Fail(name, "a list [r, g, b] or [r, g, b, a]", *given);
        }
        if (apply_) value = Color{parts[0], parts[1], parts[2], parts[3]};
    }
    void Visit(std::string_view name, Vec3& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        float parts[3] = {0, 0, 0};
        if (!ReadFloats(*given, parts, 3, 3)) return Fail(name, "a list [x, y, z]", *given);
        if (apply_) value = Vec3(parts[0], parts[1], parts[2]);
    }
    // Resolves a path to whatever the reference can hold. Null clears the reference; otherwise the
    // object itself is tried first and then its components in order.
    void Visit(std::string_view name, RefBase& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        if (given->is_null()) {
            if (apply_) value.SetObject(nullptr);
            return;
        }
        if (!given->is_string()) return Fail(name, "an object path or null", *given);
        const std::string path = given->get<std::string>();
        // Without a scene no path can be resolved, so a record set that way takes null references
        // only.
        GameObject* object = scene_ != nullptr ? scene_->Find(path) : nullptr;
        if (object == nullptr)
            return Fail(name, "an object path", *given, "no object at that path");
        Object* target = nullptr;
        if (value.Accepts(object)) {
            target = object;
        } else {
            // The first component the reference accepts wins, so with two of a fitting kind on one
            // object the later one cannot be reached by path.
            for (const auto& component : object->Components()) {
                if (value.Accepts(component.get())) {
                    target = component.get();
                    break;
                }
            }
        }
        if (target == nullptr) {
            return Fail(name, std::string("an object with a ") + value.ExpectedKind(), *given);
        }
        if (apply_) value.SetObject(target);
    }
    void Visit(std::string_view name, AssetAccess& value) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        if (given->is_null()) {
            if (apply_) value.Set(nullptr);
            return;
        }
        if (!given->is_string()) return Fail(name, "an asset name or null", *given);
        std::shared_ptr<Asset> asset = assets_.FindAny(given->get<std::string>());
        if (!asset) return Fail(name, "an asset name", *given, "there is no asset of that name");
        const std::string expected = value.ExpectedKind();
        // A slot whose expected kind is the general Asset kind takes any asset; otherwise the kind
        // names must match exactly. Comparing names lets the checking pass find a mismatch without
        // calling Set.
        if (expected != Asset::KindName() && expected != asset->Kind()) {
            return Fail(name, "a " + expected, *given,
                        std::string("that asset is a ") + asset->Kind());
        }
        if (apply_ && !value.Set(asset)) {
            return Fail(name, "a " + expected, *given,
                        std::string("that asset is a ") + asset->Kind());
        }
    }
    // Lists can be read but not written. Find still marks the name as seen and the error is set
    // here, so the caller learns that the field is a list rather than that it does not exist.
    void Visit(std::string_view name, ArrayAccess&) override {
        const Json* given = Find(name);
        if (given == nullptr) return;
        if (error.empty()) error = "field '" + std::string(name) + "' is a list and cannot be set";
    }

private:
    // Looks up the value for a field and, as a side effect, notes the name in seen. An overload
    // that skipped this call would make its field look unknown to SetFields.
    const Json* Find(std::string_view name) {
        auto found = values_.find(name);
        if (found == values_.end()) return nullptr;
        seen.emplace(name);
        return &*found;
    }

    static bool ReadFloat(const Json& given, float& out) {
        if (!given.is_number()) return false;
        const double number = given.get<double>();
        // The range is tested on the double, before narrowing, because converting a double beyond
        // the float range is undefined. 1e39 is refused here.
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
            return false;
        }
        out = static_cast<float>(number);
        return true;
    }

    // Reads between least and most numbers; out must have room for most. Slots past the end of a
    // shorter list keep the caller's defaults. A bad element can leave earlier slots filled, so
    // callers use out only on success.
    static bool ReadFloats(const Json& given, float* out, size_t least, size_t most) {
        if (!given.is_array() || given.size() < least || given.size() > most) return false;
        for (size_t i = 0; i < given.size(); ++i) {
            if (!ReadFloat(given[i], out[i])) return false;
        }
        return true;
    }

    void Fail(std::string_view name, const std::string& wanted, const Json& given,
              const std::string& why = {}) {
        // Later failures are dropped, so the message names the first bad field in visiting order.
        if (!error.empty()) return;
        error = "field '" + std::string(name) + "' needs " + wanted + ", not " + Shown(given);
        if (!why.empty()) error += " (" + why + ")";
    }

    const Json& values_;
    const AssetLibrary& assets_;
    const Scene* scene_;
    bool apply_;
};

// --- Hash ---

class Hasher {
public:
    // Order matters twice: the bytes must come in the same sequence each time, and FNV-1a xors
    // before it multiplies. The unsigned product wraps modulo 2^64 by design.
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            state_ ^= bytes[i];
            state_ *= 1099511628211ull;
        }
    }
    void Tag(char tag) { Bytes(&tag, 1); }
    void Number(std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        unsigned char bytes[8];
        // Bytes are taken by shifting, lowest first, so the hash does not depend on the machine's
        // byte order. 258 is fed as 2, 1 and six zeros.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        Bytes(bytes, sizeof bytes);
    }
    void Text(std::string_view text) {
        // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
        // hashes differently from "a" then "bc".
        Number(static_cast<std::int64_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Float(float value) {
        // -0 and 0 are the same state; every NaN is one value.
        if (value == 0) value = 0;
        // NaN has many bit patterns; settling on one keeps equal states from hashing apart.
        if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
        std::uint32_t bits = 0;
        // memcpy reads the bit pattern without breaking aliasing rules.
        std::memcpy(&bits, &value, sizeof bits);
        Number(bits);
    }
    void Vector(const Vec3& value) {
        Float(value.x);
        Float(value.y);
        Float(value.z);
    }
    std::uint64_t State() const { return state_; }

private:
    std::uint64_t state_ = 14695981039346656037ull;
};

// Feeds every field to the hasher as name, type tag, then value, so a renamed field or one of
// another type changes the hash even when the value bytes agree. Both the hasher and the path
// table are borrowed.
class HashVisitor final : public FieldVisitor {
public:
    HashVisitor(Hasher& hasher, const std::unordered_map<const GameObject*, std::string>& paths)
        : hasher_(hasher), paths_(paths) {}

    void Visit(std::string_view name, int& value) override {
        Name(name, 'i');
        hasher_.Number(value);
    }
    void Visit(std::string_view name, float& value) override {
        Name(name, 'f');
        hasher_.Float(value);
    }
    void Visit(std::string_view name, bool& value) override {
        Name(name, 'b');
        hasher_.Number(value ? 1 : 0);
    }
    void Visit(std::string_view name, std::string& value) override {
        Name(name, 's');
        hasher_.Text(value);
    }
    void Visit(std::string_view name, Color& value) override {
        Name(name, 'c');
        hasher_.Float(value.r);
        hasher_.Float(value.g);
        hasher_.Float(value.b);
        hasher_.Float(value.a);
    }
    void Visit(std::string_view name, Vec3& value) override {
        Name(name, 'v');
        hasher_.Vector(value);
    }
    void Visit(std::string_view name, RefBase& value) override {
        Name(name, 'r');
        GameObject* object = OwningObject(value.GetObject());
        // The leading 1 or 0 marks whether a target follows, which keeps a null reference apart
        // from a target with an empty path.
        hasher_.Number(object != nullptr ? 1 : 0);
        if (object != nullptr) {
            auto found = paths_.find(object);
            // The table spares walking up the tree for each reference; an object that is not in it
            // has its path worked out on the spot.
            hasher_.Text(found != paths_.end() ? found->second : object->Path());
        }
    }
    void Visit(std::string_view name, AssetAccess& value) override {
        Name(name, 'a');
        const Asset* asset = value.Get();
        hasher_.Number(asset != nullptr ? 1 : 0);
        if (asset != nullptr) hasher_.Text(asset->name);
    }
    void Visit(std::string_view name, ArrayAccess& value) override {
        Name(name, 'l');
        // The size comes before the elements, so the end of one list cannot be confused with the
        // start of the next field.
        hasher_.Number(static_cast<std::int64_t>(value.Size()));
        for (size_t i = 0; i < value.Size(); ++i) value.VisitElement(i, *this);
    }

private:
    void Name(std::string_view name, char tag) {
        hasher_.Text(name);
        hasher_.Tag(tag);
    }
    Hasher& hasher_;
    const std::unordered_map<const GameObject*, std::string>& paths_;
};

}  // namespace

Json ReferenceJson(const RefBase& reference) {
    GameObject* object = OwningObject(reference.GetObject());
    return object != nullptr ? Json(object->Path()) : Json(nullptr);
}

Json FieldsJson(const std::function<void(FieldVisitor&)>& visit) {
    // Starting from an object rather than null makes a record without fields read as {}, and makes
    // Put store by name.
    Json fields = Json::object();
    JsonReader reader(fields);
    visit(reader);
    return fields;
}

Json ComponentJson(Component& component) {
    return Json{
        {"kind", component.Kind()},
        {"enabled", component.IsEnabled()},
        {"fields", FieldsJson([&](FieldVisitor& visitor) { component.VisitFields(visitor); })}};
}

Json ObjectJson(GameObject& object) {
    Json children = Json::array();
    // Children are listed by name only, without recursion, so the answer stays at one level of the
    // tree.
    for (const auto& child : object.Children()) children.push_back(child->Name());
    Json components = Json::array();
    for (const auto& component : object.Components())
        components.push_back(ComponentJson(*component));
    const Transform& transform = object.GetTransform();
    return Json{{"name", object.Name()},
                {"path", object.Path()},
                {"active", object.ActiveSelf()},
                {"activeInHierarchy", object.ActiveInHierarchy()},
                {"position", Vec3Json(transform.Position())},
                {"euler", Vec3Json(transform.EulerAngles())},
                {"children", std::move(children)},
                {"components", std::move(components)}};
}

std::string SetFields(const RecordFields& fields, const Json& values, const AssetLibrary& assets,
                      const Scene* scene, const std::string& recordName) {
    if (!values.is_object()) return "\"set\" needs a JSON object of field names and values";
    // The checking pass. It also fills seen, which the unknown-key test needs, so it has to visit
    // the record before that test.
    JsonSetter check(values, assets, scene, false);
    fields(check);
    if (!check.error.empty()) return check.error;
    // Runs after the value errors, so a badly typed known field is reported ahead of an unknown
    // key. Both are caught before anything is written.
    for (const auto& [key, value] : values.items()) {
        if (check.seen.count(key) == 0) return recordName + " has no field '" + key + "'";
    }
    // A fresh visitor with apply set repeats the same checks and now stores the values.
    JsonSetter apply(values, assets, scene, true);
    fields(apply);
    return apply.error;
}

// Hashes the scene, then the records, then the stored preferences, in that fixed order. Tags mark
// where each object, record and entry starts. Changing the order, a tag or what is included
// changes the hash of every state.
std::string StateHash(Runtime& runtime, const std::vector<NamedRecord>& records,
                      const std::function<bool(std::string_view key)>& leaveOutKey) {
    Hasher hasher;
    std::unordered_map<const GameObject*, std::string> paths;
    // All paths are gathered once up front, for the references HashVisitor meets. The visitor
    // keeps a reference to this map, so it must not be rebuilt later.
    if (runtime.HasCurrentScene()) paths = AllPaths(runtime.CurrentScene());
    HashVisitor visitor(hasher, paths);
    hasher.Tag('S');
    // -1 stands for having no current scene.
    hasher.Number(runtime.HasCurrentScene() ? runtime.CurrentScene().Index() : -1);
    if (runtime.HasCurrentScene()) {
        runtime.CurrentScene().ForEachObject([&](GameObject& object) {
            hasher.Tag('O');
            hasher.Text(object.Name());
            hasher.Number(object.ActiveSelf() ? 1 : 0);
            hasher.Number(object.ActiveInHierarchy() ? 1 : 0);
            // Child and component counts go in along with the contents, so moving an object to
            // another parent can show even where names and values stay the same.
            hasher.Number(static_cast<std::int64_t>(object.ChildCount()));
            hasher.Vector(object.GetTransform().Position());
            hasher.Number(static_cast<std::int64_t>(object.Components().size()));
            for (const auto& component : object.Components()) {
                hasher.Text(component->Kind());
                hasher.Number(component->IsEnabled() ? 1 : 0);
                component->VisitFields(visitor);
            }
        });
    }
    for (const NamedRecord& record : records) {
        hasher.Tag('R');
        hasher.Text(record.name);
        record.fields(visitor);
    }
    for (const PreferencesStore::Entry& entry : runtime.Prefs().Entries()) {
        // The default leaveOutKey is an empty function, and calling one throws, hence the test
        // before the call.
        if (leaveOutKey && leaveOutKey(entry.key)) continue;
        hasher.Tag('P');
        hasher.Text(entry.key);
        if (entry.type == PreferencesStore::ValueType::Int) {
            // The tag keeps an int and a float entry under one key apart.
            hasher.Tag('i');
            hasher.Number(entry.intValue);
        } else {
            hasher.Tag('f');
            hasher.Float(entry.floatValue);
        }
    }
    // Sixteen hex digits and the terminator. The format pads with zeros, so the text has the same
    // length for small values too.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hasher.State());
    return text;
}

}  // namespace Engine::Automation
