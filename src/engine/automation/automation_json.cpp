/*
 * Parses JSON text into an insertion-ordered value while refusing repeated keys and too deep
 * nesting. ParseJson runs nlohmann's SAX parser over a Builder, which keeps a stack of the
 * containers still open and places each new value in the innermost one. A callback that returns
 * false stops the parse, and the first error recorded is the one reported.
 */
#include "engine/automation/automation_json.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine::Automation {

namespace {

// Builds the value from nlohmann's SAX events.
class Builder {
public:
    explicit Builder(int maxDepth) : maxDepth_(maxDepth) {}

    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return Add(Json(value)); }
    bool string(string_t& value) { return Add(Json(std::move(value))); }
    bool binary(binary_t& value) { return Add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    // The name is copied into the set before it is moved into key_, where it waits for its value.
    // In {"n":1,"n":2} the second insert fails and the parse stops.
    bool key(string_t& name) {
        if (!open_.back().keys.insert(name).second) {
            return Fail("the key \"" + name + "\" is given twice");
        }
        key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        std::string what = error.what();
        // "[json.exception.parse_error.101] parse error at ..." reads better without the tag.
        if (const size_t tag = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && tag != std::string::npos) {
            // Skips the closing bracket and the space after it, two characters.
            what = what.substr(tag + 2);
        }
        return Fail(what);
    }

    Json& Root() { return root_; }
    const std::string& Error() const { return error_; }

private:
    // An object or array whose end has not been reached. The pointer does not own anything; it
    // leads into the tree under root_.
    struct OpenValue {
        Json* value;
        std::unordered_set<std::string> keys;  // objects only
    };

    // Returns false so that callers can hand the result straight to the parser, which then stops.
    bool Fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
        return false;
    }

    // Places a value in the innermost open container (or as the root) and
    // returns where it now lives.
    Json* Place(Json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // Keys are known to be new: append without searching the earlier ones.
        auto& members = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
        // key_ is used up as soon as its value is placed, even when that value is a container, so
        // one string serves all levels: in {"a":{"b":1}} "a" is spent before "b" arrives.
        members.emplace_back(std::move(key_), std::move(value));
        return &members.back().second;
    }

    bool Add(Json&& value) {
        Place(std::move(value));
        return true;
    }

    bool Open(Json&& container) {
        // Tested before pushing: with a limit of 2, [[1]] passes and the third bracket of [[[1]]]
        // fails. Plain values do not count as a level.
        if (static_cast<int>(open_.size()) >= maxDepth_) {
            return Fail("nested deeper than " + std::to_string(maxDepth_) + " levels");
        }
        // Pointers into a parent stay valid: only the innermost container grows.
        open_.push_back({Place(std::move(container)), {}});
        return true;
    }

    bool Close() {
        // Drops only the bookkeeping and the key set; the finished container stays in the tree.
        open_.pop_back();
        return true;
    }

    int maxDepth_;
    Json root_;
    std::string key_;
    std::vector<OpenValue> open_;
    std::string error_;
};

}  // namespace

ParsedJson ParseJson(std::string_view text, int maxDepth) {
    Builder builder(maxDepth);
    ParsedJson result;
    // The parser is strict by default, so anything but whitespace after the first value is an
    // error too.
    if (Json::sax_parse(text, &builder)) {
        result.value = std::move(builder.Root());
    } else {
        result.error = builder.Error().empty() ? "not valid JSON" : builder.Error();
    }
    return result;
}

}  // namespace Engine::Automation
