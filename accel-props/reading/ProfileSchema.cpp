// Schema checks by valijson, with messages that name the offending value.
// valijson answers whether a value conforms; to name the first defect
// without collecting an error per bad element (which can be millions), the
// checker descends from the root into the first child that fails on its own
// and asks valijson for the details only at the value found, with its
// children stubbed out.
#include "reading/ProfileSchema.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
    CompiledSchema() : root_(ordered_json::parse(profileSchemaText())) {}

    struct Compiled {
        json document;
        valijson::Schema schema;
    };

    ordered_json root_;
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
    SchemaChecker checker(profile);
    if (const auto defect = checker.find(profile.root(), checker.root(), "")) {
        throw BadInput(std::string(origin) + ": " + *defect);
    }
}

} // namespace accelprops
