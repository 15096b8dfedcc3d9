// Differential fuzz target of accel-props' JSON reader: the in-memory parse
// of a text held whole (simdjson where the build has it, else nlohmann's
// parser over the buffer) against the streaming reader on the same bytes.
// The in-memory parse may hand a text back to the streaming reader, never
// give another document: where it gives one, the streaming reader gives the
// same, to the types of its numbers and the strings kept out of the tree.
// And parseJson(text), which reads a text the in-memory parse hands back
// again as a stream, gives what the streaming reader gives: the same
// document or the same error line. Any difference aborts with a report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/BadInput.h"
#include "reading/JsonReader.h"

namespace {

constexpr std::string_view kOrigin = "fuzz-input.json";

// A document, or the error line.
struct Result {
    std::optional<accelprops::JsonDocument> document;
    std::string error;
};

Result streamed(std::string_view text) {
    Result result;
    try {
        result.document = accelprops::parseJson(accelprops::readerOf(text), kOrigin);
    } catch (const accelprops::BadInput& error) {
        result.error = error.what();
    }
    return result;
}

Result fromMemory(std::string_view text) {
    Result result;
    try {
        result.document = accelprops::parseJson(text, kOrigin);
    } catch (const accelprops::BadInput& error) {
        result.error = error.what();
    }
    return result;
}

[[noreturn]] void fault(const std::string& what, std::string_view input) {
    std::fprintf(stderr, "\nREADER DIFFERENCE: %s\ninput (%zu bytes): %s\n", what.c_str(),
                 input.size(), accelprops::quotedExcerpt(input).c_str());
    std::abort();
}

void expectSame(const Result& stream, const Result& other, const char* how,
                std::string_view input) {
    if (stream.document.has_value() != other.document.has_value()) {
        fault(std::string(how) + (stream.document
                                      ? " refuses: " + other.error
                                      : " accepts what the stream refuses: " + stream.error),
              input);
    }
    if (!stream.document && stream.error != other.error) {
        fault(std::string(how) + " says " + accelprops::quotedExcerpt(other.error) +
                  ", the stream " + accelprops::quotedExcerpt(stream.error),
              input);
    }
    if (stream.document && !accelprops::sameDocument(*stream.document, *other.document)) {
        fault(std::string(how) + " gives another document: " +
                  accelprops::quotedExcerpt(other.document->root().dump()) + ", the stream " +
                  accelprops::quotedExcerpt(stream.document->root().dump()),
              input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer's bytes as text
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Result stream = streamed(input);
    if (std::optional<accelprops::JsonDocument> document = accelprops::parseJsonInMemory(input)) {
        Result inMemory;
        inMemory.document = std::move(document);
        expectSame(stream, inMemory, "the in-memory parse", input);
    }
    // From a copy in the reader's own buffer too, as loadProfile reads a file.
    char* buffer = accelprops::wholeTextBuffer(size);
    std::copy_n(input.data(), size, buffer);
    expectSame(stream, fromMemory(std::string_view(buffer, size)), "parseJson from its buffer",
               input);
    expectSame(stream, fromMemory(input), "parseJson", input);
    return 0;
}
