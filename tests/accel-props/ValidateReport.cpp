// validate-report SCHEMA FILE [--lines]: checks a JSON document (or, with
// --lines, each line of JSON Lines) against a JSON Schema; prints the first
// defect and exits 1 when one does not conform.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

namespace {

nlohmann::json readJson(const std::string& text, const std::string& origin) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(origin + ": not JSON: " + error.what());
    }
}

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string(path) + ": cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first error's context and description, or empty when `document` conforms.
std::string defect(const valijson::Schema& schema, const nlohmann::json& document) {
    valijson::Validator validator;
    valijson::ValidationResults results;
    const valijson::adapters::NlohmannJsonAdapter adapter(document);
    if (validator.validate(schema, adapter, &results)) {
        return "";
    }
    std::string said;
    valijson::ValidationResults::Error error;
    while (results.popError(error)) {
        std::string where;
        for (const std::string& part : error.context) {
            where += part;
        }
        said += "\n  " + where + ": " + error.description;
    }
    return said;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--lines")) {
        std::cerr << "usage: validate-report SCHEMA FILE [--lines]\n";
        return 2;
    }
    try {
        const nlohmann::json schemaDocument = readJson(readFile(argv[1]), argv[1]);
        valijson::Schema schema;
        valijson::SchemaParser parser;
        const valijson::adapters::NlohmannJsonAdapter schemaAdapter(schemaDocument);
        parser.populateSchema(schemaAdapter, schema);
        const std::string text = readFile(argv[2]);
        if (argc == 3) {
            if (const std::string said = defect(schema, readJson(text, argv[2])); !said.empty()) {
                std::cerr << argv[2] << ":" << said << "\n";
                return 1;
            }
            return 0;
        }
        std::istringstream lines(text);
        std::string line;
        for (std::size_t number = 1; std::getline(lines, line); ++number) {
            const std::string origin = std::string(argv[2]) + ":" + std::to_string(number);
            if (const std::string said = defect(schema, readJson(line, origin)); !said.empty()) {
                std::cerr << origin << ":" << said << "\n";
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "validate-report: " << error.what() << "\n";
        return 2;
    }
}
