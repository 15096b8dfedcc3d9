// Schema checks by valijson, with messages that name the offending value.
// valijson answers whether a value conforms; to name the first defect
// without collecting an error per bad element (which can be millions), the
// checker descends from the root into the first child that fails on its own
// and asks valijson for the details only at the value found, with its
// children stubbed out. A profile of the common shape is found to conform
// without valijson, by the schema's plain part (PlainSchema).
#include "reading/ProfileSchema.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "common/Accelerators.h"
#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "reading/JsonPath.h"
#include "reading/JsonReader.h"

namespace accelprops {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The schema's plain part, compiled once: what each node says of a value's
// type and of its members' and items' schemas. A value that it accepts at
// nodes carrying no other keyword (no "required", "oneOf", "minimum", ...)
// conforms to the schema; anything else is left to valijson, which stays
// the judge of every defect and its message (the summary's 40 µs of
// processor time a profile: valijson took 64,000 instructions of a 6 KB
// profile's 424,000).
class PlainSchema {
public:
    explicit PlainSchema(const ordered_json& root) : root_(root), top_(compile(root)) {}

    // Whether `document` conforms by the plain part alone.
    bool accepts(const JsonDocument& document) const {
        return accepts(*top_, document.root(), document);
    }

private:
    // The JSON kinds a node allows, one bit each.
    enum Kind : unsigned {
        Null = 1U << 0U,
        Object = 1U << 1U,
        Array = 1U << 2U,
        String = 1U << 3U,
        Boolean = 1U << 4U,
        Integer = 1U << 5U, // a number read as a whole number
        Fraction = 1U << 6U,
        AnyKind = (1U << 7U) - 1U,
    };

    struct Node {
        bool plain = true; // no keyword beyond the ones below
        unsigned kinds = AnyKind;
        std::vector<std::pair<std::string, const Node*>> properties;
        enum class Others { Any, None, Schema } others = Others::Any;
        const Node* additional = nullptr; // Others::Schema
        const Node* items = nullptr;      // null: any items
    };

    static unsigned kindOf(const json& value) {
        switch (value.type()) {
        case json::value_t::null:
            return Null;
        case json::value_t::object:
            return Object;
        case json::value_t::array:
            return Array;
        case json::value_t::string:
            return String;
        case json::value_t::boolean:
            return Boolean;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return Integer;
        default:
            return Fraction; // a float; anything else no node allows
        }
    }

    // A type's kinds; 0 for a name that draft 7 does not have. "integer"
    // allows no float, even a whole one: valijson judges those.
    static unsigned kindsNamed(const std::string& type) {
        static const std::array<std::pair<std::string_view, unsigned>, 7> kKinds{{
            {"null", Null},
            {"object", Object},
            {"array", Array},
            {"string", String},
            {"boolean", Boolean},
            {"integer", Integer},
            {"number", Integer | Fraction},
        }};
        for (const auto& [name, kinds] : kKinds) {
            if (type == name) {
                return kinds;
            }
        }
        return 0;
    }

    // Keywords that constrain nothing.
    static bool annotation(const std::string& keyword) {
        return keyword == "description" || keyword == "title" || keyword == "examples" ||
               keyword == "$comment" || keyword == "$schema" || keyword == "definitions";
    }

    const Node* compile(const ordered_json& at) {
        const ordered_json* target = &at;
        bool plain = true;
        // A $ref stands for its target; a sibling beyond annotations is not plain.
        while (target->is_object() && target->contains("$ref")) {
            for (const auto& [keyword, value] : target->items()) {
                plain = plain && (keyword == "$ref" || annotation(keyword));
            }
            const std::string ref = (*target)["$ref"].get<std::string>();
            if (ref.empty() || ref.front() != '#') {
                plain = false;
                break;
            }
            target = &root_.at(ordered_json::json_pointer(ref.substr(1)));
        }
        if (const auto found = compiled_.find(target); found != compiled_.end() && plain) {
            return found->second;
        }
        Node& node = nodes_.emplace_back();
        if (plain) {
            compiled_.emplace(target, &node);
        }
        node.plain = plain && target->is_object();
        if (!node.plain) {
            return &node;
        }
        for (const auto& [keyword, value] : target->items()) {
            if (keyword == "type") {
                node.kinds = 0;
                for (const auto& type : value.is_array() ? value : ordered_json::array({value})) {
                    const unsigned kinds =
                        type.is_string() ? kindsNamed(type.get<std::string>()) : 0;
                    node.plain = node.plain && kinds != 0;
                    node.kinds |= kinds;
                }
            } else if (keyword == "properties" && value.is_object()) {
                for (const auto& [name, schema] : value.items()) {
                    node.properties.emplace_back(name, compile(schema));
                }
            } else if (keyword == "additionalProperties" && value.is_boolean()) {
                node.others = value.get<bool>() ? Node::Others::Any : Node::Others::None;
            } else if (keyword == "additionalProperties" && value.is_object()) {
                node.others = Node::Others::Schema;
                node.additional = compile(value);
            } else if (keyword == "items" && value.is_object()) {
                node.items = compile(value);
            } else if (!annotation(keyword)) {
                node.plain = false;
            }
        }
        return &node;
    }

    bool accepts(const Node& node, const json& value, const JsonDocument& document) const {
        if (!node.plain || (node.kinds & kindOf(value)) == 0) {
            return false;
        }
        if (value.is_object()) {
            for (const auto& [key, member] : value.items()) {
                const Node* schema = nullptr;
                for (const auto& [name, property] : node.properties) {
                    if (name == key) {
                        schema = property;
                        break;
                    }
                }
                if (schema == nullptr && node.others == Node::Others::None) {
                    return false;
                }
                if (schema == nullptr && node.others == Node::Others::Schema) {
                    schema = node.additional;
                }
                if (schema != nullptr && !accepts(*schema, member, document)) {
                    return false;
                }
            }
        } else if (value.is_array() && node.items != nullptr) {
            // The strings left out of the tree, at the head of the array.
            const Node& items = *node.items;
            if ((!items.plain || (items.kinds & String) == 0) && document.leftOut(value) > 0) {
                return false;
            }
            for (const json& item : value) {
                if (!accepts(items, item, document)) {
                    return false;
                }
            }
        }
        return true;
    }

    const ordered_json& root_;
    std::deque<Node> nodes_; // never move: nodes point at each other
    std::map<const ordered_json*, const Node*> compiled_;
    const Node* top_;
};

// The built-in schema, parsed once per process, and each of its nodes
// compiled by valijson at its first use: a profile reuses what the ones
// before it compiled (the schema's cost per profile is what made the
// summary slow).
class CompiledSchema {
public:
    static CompiledSchema& instance() {
        static CompiledSchema schema;
        return schema;
    }

    const ordered_json& root() const { return root_; }
    const PlainSchema& plain() const { return plain_; }

    // `node`, a node of root(), as a valijson schema, with the root's
    // definitions for its refs.
    const valijson::Schema& compiled(const ordered_json& node) {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::unique_ptr<Compiled>& entry = compiled_[&node];
        if (!entry) {
            entry = std::make_unique<Compiled>();
            entry->document = json::parse(node.dump());
            entry->document["definitions"] = json::parse(root_["definitions"].dump());
            valijson::SchemaParser parser(valijson::SchemaParser::kDraft7);
            parser.populateSchema(valijson::adapters::NlohmannJsonAdapter(entry->document),
                                  entry->schema);
        }
        return entry->schema;
    }

private:
    CompiledSchema() : root_(ordered_json::parse(profileSchemaText())), plain_(root_) {}

    struct Compiled {
        json document;
        valijson::Schema schema;
    };

    ordered_json root_;
    PlainSchema plain_;
    std::mutex mutex_;
    // Entries are never removed: a schema handed out stays valid.
    std::map<const ordered_json*, std::unique_ptr<Compiled>> compiled_;
};

class SchemaChecker {
public:
    explicit SchemaChecker(const JsonDocument& document)
        : document_(document), schema_(CompiledSchema::instance()), root_(schema_.root()) {}

    const ordered_json& root() const { return root_; }

    // The first defect under `value`, which `node` describes.
    std::optional<std::string> find(const json& value, const ordered_json& schemaNode,
                                    const std::string& path) {
        const ordered_json& node = resolve(schemaNode);
        valijson::Validator validator;
        const valijson::adapters::NlohmannJsonAdapter target(value);
        if (validator.validate(compiled(node), target, nullptr)) {
            return std::nullopt;
        }
        if (value.is_object()) {
            for (const auto& [key, child] : value.items()) {
                if (const ordered_json* childNode = memberSchema(node, key)) {
                    if (auto defect = find(child, *childNode, memberPath(path, key))) {
                        return defect;
                    }
                }
            }
        } else if (value.is_array() && node.contains("items")) {
            // Strings at the head of the array are not in the tree: they
            // conform, and count in the items' paths.
            const std::size_t leftOut = document_.leftOut(value);
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (auto defect = find(value[i], node["items"], itemPath(path, leftOut + i))) {
                    return defect;
                }
            }
        }
        return describe(value, node, path);
    }

private:
    const ordered_json& resolve(const ordered_json& node) const {
        const ordered_json* at = &node;
        while (at->is_object() && at->contains("$ref")) {
            const std::string ref = (*at)["$ref"].get<std::string>();
            at = &root_.at(ordered_json::json_pointer(ref.substr(1)));
        }
        return *at;
    }

    // The schema of member `key` of an object that `node` describes; null
    // when the member is not allowed.
    const ordered_json* memberSchema(const ordered_json& node, const std::string& key) const {
        if (node.contains("properties") && node["properties"].contains(key)) {
            return &node["properties"][key];
        }
        if (node.contains("additionalProperties") && node["additionalProperties"].is_object()) {
            return &node["additionalProperties"];
        }
        return nullptr;
    }

    const valijson::Schema& compiled(const ordered_json& node) { return schema_.compiled(node); }

    // The types that `node` allows, from its "type" keyword.
    static std::vector<std::string> typesOf(const ordered_json& node) {
        std::vector<std::string> types;
        if (const auto type = node.find("type"); type != node.end()) {
            if (type->is_array()) {
                for (const auto& name : *type) {
                    types.push_back(name.get<std::string>());
                }
            } else {
                types.push_back(type->get<std::string>());
            }
        }
        return types;
    }

    // What a value's type must be, in words: "an array of strings".
    std::string expected(const ordered_json& node) const {
        std::string words;
        for (const std::string& type : typesOf(node)) {
            words += words.empty() ? "" : " or ";
            if (type == "object") {
                words += "an object";
                if (node.contains("additionalProperties") &&
                    node["additionalProperties"].is_object()) {
                    words += " of " + noun(resolve(node["additionalProperties"])) + "s";
                }
            } else if (type == "array") {
                words += "an array";
                if (node.contains("items")) {
                    words += " of " + noun(resolve(node["items"])) + "s";
                }
            } else if (type == "integer") {
                words += "a whole number";
                if (node.contains("minimum")) {
                    words += " from " + node["minimum"].dump();
                }
                if (node.contains("maximum")) {
                    words += " to " + node["maximum"].dump();
                }
            } else if (type == "null") {
                words += "null";
            } else {
                words += "a " + type;
            }
        }
        return words.empty() ? "a value the schema allows" : words;
    }

    // What an element is called in "an array of <noun>s".
    std::string noun(const ordered_json& node) const {
        const std::vector<std::string> types = typesOf(node);
        if (types.size() != 1) {
            return "value";
        }
        if (types.front() == "array" && node.contains("items")) {
            return noun(resolve(node["items"])) + " array";
        }
        return types.front();
    }

    // What was found instead: a kind, or the number itself where a number
    // was wanted.
    static std::string found(const json& value, const ordered_json& node) {
        const std::vector<std::string> types = typesOf(node);
        const bool numeric = std::find(types.begin(), types.end(), "integer") != types.end() ||
                             std::find(types.begin(), types.end(), "number") != types.end();
        return value.is_number() && numeric ? value.dump() : jsonKind(value);
    }

    // The defect of `value` itself, whose children each conform.
    std::string describe(const json& value, const ordered_json& node, const std::string& path) {
        // Children as null stubs, which keeps the errors at this level only:
        // the known members, the first unknown one, no items.
        json stub = value;
        std::optional<std::string> unknown;
        if (value.is_object()) {
            stub = json::object();
            for (const auto& [key, child] : value.items()) {
                const bool known = node.contains("properties") && node["properties"].contains(key);
                if (known) {
                    stub[key] = nullptr;
                } else if (!memberSchema(node, key) && !unknown) {
                    unknown = key;
                    stub[key] = nullptr;
                }
            }
        } else if (value.is_array()) {
            stub = json::array();
        }
        valijson::Validator validator;
        valijson::ValidationResults results;
        validator.validate(compiled(node), valijson::adapters::NlohmannJsonAdapter(stub), &results);
        std::vector<std::string> errors;
        valijson::ValidationResults::Error error;
        while (results.popError(error)) {
            if (error.context.size() == 1) {
                errors.push_back(error.description);
            }
        }
        // Which check failed is read from the schema node, not from valijson's
        // wording: its messages are English prose that may change.
        std::string what;
        const bool oneOfFailed = node.contains("oneOf") && !oneOfHolds(value, node);
        // The first and the last branch give the same message on purpose: a
        // wrong type is named before any other defect, a number out of its
        // range only after them.
        // NOLINTNEXTLINE(bugprone-branch-clone)
        if (!typeAllowed(value, node)) {
            what = "expected " + expected(node) + ", found " + found(value, node);
        } else if (oneOfFailed) {
            what = oneOfMessage(value, node);
        } else if (const auto missing = missingField(value, node)) {
            what = "needs " + inQuotes(*missing);
            const ordered_json& property = node["properties"][*missing];
            if (property.contains("description")) {
                what += ", " + property["description"].get<std::string>();
            }
        } else if (unknown) {
            what = unknownMessage(*unknown, node, path);
        } else if (value.is_number()) {
            what = "expected " + expected(node) + ", found " + found(value, node);
        }
        if (what.empty()) {
            what = errors.empty() ? "does not match docs/host-profile.schema.json"
                                  : excerpt(errors.front());
        }
        return path.empty() ? what : path + ": " + what;
    }

    // Whether the value's JSON type is one that `node` allows; a number
    // whose fraction is zero counts as an integer, as draft 7 counts it.
    static bool typeAllowed(const json& value, const ordered_json& node) {
        const std::vector<std::string> types = typesOf(node);
        if (types.empty()) {
            return true;
        }
        const auto allows = [&](const char* type) {
            return std::find(types.begin(), types.end(), type) != types.end();
        };
        switch (value.type()) {
        case json::value_t::null:
            return allows("null");
        case json::value_t::object:
            return allows("object");
        case json::value_t::array:
            return allows("array");
        case json::value_t::string:
            return allows("string");
        case json::value_t::boolean:
            return allows("boolean");
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return allows("integer") || allows("number");
        case json::value_t::number_float:
            return allows("number");
        default:
            return false;
        }
    }

    // The first required field that `value` lacks.
    static std::optional<std::string> missingField(const json& value, const ordered_json& node) {
        if (!value.is_object() || !node.contains("required")) {
            return std::nullopt;
        }
        for (const auto& name : node["required"]) {
            if (!value.contains(name.get<std::string>())) {
                return name.get<std::string>();
            }
        }
        return std::nullopt;
    }

    // For a oneOf of required fields: whether exactly one of them is there.
    static bool oneOfHolds(const json& value, const ordered_json& node) {
        std::size_t present = 0;
        for (const auto& branch : node["oneOf"]) {
            present += value.contains(branch["required"][0].get<std::string>()) ? 1U : 0U;
        }
        return present == 1;
    }

    // For a oneOf of required fields: exactly one of them must be there.
    std::string oneOfMessage(const json& value, const ordered_json& node) const {
        std::vector<std::string> present;
        std::string names;
        for (const auto& branch : node["oneOf"]) {
            const std::string field = branch["required"][0].get<std::string>();
            names += names.empty() ? "" : " or ";
            names += inQuotes(field);
            if (value.contains(field)) {
                present.push_back(inQuotes(field));
            }
        }
        if (present.size() > 1) {
            return present[0] + " and " + present[1] + " exclude each other: give one of them";
        }
        return "needs " + names;
    }

    std::string unknownMessage(const std::string& key, const ordered_json& node,
                               const std::string& path) const {
        if (path == "implNames") {
            return "unknown accelerator " + quotedExcerpt(key) + " (known: " + knownAccelerators() +
                   ")";
        }
        std::string known;
        for (const auto& [name, property] : node["properties"].items()) {
            known += known.empty() ? "" : ", ";
            known += name;
        }
        return "unknown field " + quotedExcerpt(key) + " (known: " + known + ")";
    }

    const JsonDocument& document_;
    CompiledSchema& schema_;
    const ordered_json& root_;
};

} // namespace

void checkProfileSchema(const JsonDocument& profile, std::string_view origin) {
    if (CompiledSchema::instance().plain().accepts(profile)) {
        // What the plain part accepts, valijson accepts: held in every
        // build with assertions, as the tests run it.
        assert(!SchemaChecker(profile).find(profile.root(), CompiledSchema::instance().root(), ""));
        return;
    }
    SchemaChecker checker(profile);
    if (const auto defect = checker.find(profile.root(), checker.root(), "")) {
        throw BadInput(std::string(origin) + ": " + *defect);
    }
}

} // namespace accelprops
