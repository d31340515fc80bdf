#pragma once
// Declared fields as JSON, and the state hash: what the automation driver
// shows of a scene. Everything goes through Component::VisitFields, so a
// new component needs nothing here.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"

namespace Engine::Automation {

// Insertion order, so responses read "ok" first and fields in declared order.
using Json = nlohmann::ordered_json;

// The fields of something that lives outside every scene (a static record).
using RecordFields = std::function<void(FieldVisitor&)>;

// A float as the shortest decimal that reads back as the same float
// (0.1f shows as 0.1, not 0.10000000149011612); null when not finite.
Json FloatJson(float value);
Json Vec3Json(const Vec3& value);

// Path of the object a reference points at (for a component, its object's
// path); null when absent or destroyed.
Json ReferenceJson(const RefBase& reference);

// {"name": value, ...} for every declared field; arrays are lists, nested
// arrays lists of lists, colours [r, g, b, a], vectors [x, y, z], assets
// their names.
Json FieldsJson(const std::function<void(FieldVisitor&)>& visit);
Json ComponentJson(Component& component);
// name, path, active flags, world position and Euler angles, children's
// names and every component with its fields.
Json ObjectJson(GameObject& object);

// [{"path","rect","text"}, ...]: every control a press on the middle of
// its visible part would reach on the screen showing now (and the camera
// stick), its visible rect in window pixels, its first text.
Json ControlsJson(Runtime& runtime, Scene& scene);

// Sets the fields named in `values` (a JSON object) on a record. Checks
// every value first and changes nothing when one is wrong; returns the
// error, or an empty string on success. Assets are looked up by name in
// `assets`; references are paths in `scene` (which may be null).
std::string SetFields(const RecordFields& fields, const Json& values, const AssetLibrary& assets,
                      const Scene* scene, const std::string& recordName);

// 64-bit FNV-1a over a canonical form of the scene tree (names, active flags,
// world positions, component kinds, enabled flags and declared fields), the
// records and the store; as 16 hex digits.
struct NamedRecord {
    std::string name;
    RecordFields fields;
};
// `leaveOutKey`, when given, names store keys the hash skips.
std::string StateHash(Runtime& runtime, const std::vector<NamedRecord>& records,
                      const std::function<bool(std::string_view key)>& leaveOutKey = {});

}  // namespace Engine::Automation
