// Reads the VERSIONINFO resource of a Windows module back, prints it, and
// checks the fields named on the command line.
//
//   read-version-info <file> [FIELD=value]...
//
// FIELD is FILEVERSION or PRODUCTVERSION (the fixed part, a.b.c.d) or the
// name of a string of the first translation (FileDescription, ...). Exit
// status 0 when every field is present and equal, 1 otherwise, 2 for usage.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::string dotted(DWORD most, DWORD least) {
    return std::to_string((most >> 16) & 0xffffu) + "." + std::to_string(most & 0xffffu) + "." +
           std::to_string((least >> 16) & 0xffffu) + "." + std::to_string(least & 0xffffu);
}

// The fields of the resource in `data`, keyed as on the command line.
std::map<std::string, std::string> readFields(std::vector<char>& data) {
    std::map<std::string, std::string> fields;
    void* block = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", &block, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
        fields["FILEVERSION"] = dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        fields["PRODUCTVERSION"] = dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    }
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &block, &length) ||
        length < 2 * sizeof(WORD)) {
        return fields;
    }
    const auto* translation = static_cast<const WORD*>(block);
    char language[16];
    std::snprintf(language, sizeof language, "%04x%04x", static_cast<unsigned>(translation[0]),
                  static_cast<unsigned>(translation[1]));
    fields["Translation"] = language;
    for (const char* key : {"CompanyName", "FileDescription", "FileVersion", "InternalName",
                            "OriginalFilename", "ProductName", "ProductVersion"}) {
        const std::string path = std::string("\\StringFileInfo\\") + language + "\\" + key;
        if (VerQueryValueA(data.data(), path.c_str(), &block, &length) && length > 0) {
            fields[key] = static_cast<const char*>(block);
        }
    }
    return fields;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file> [FIELD=value]...\n", argv[0]);
        return 2;
    }
    const char* file = argv[1];
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0) {
        std::fprintf(stderr, "%s: no version resource (error %lu)\n", file, GetLastError());
        return 1;
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(file, 0, size, data.data())) {
        std::fprintf(stderr, "%s: cannot read the version resource (error %lu)\n", file,
                     GetLastError());
        return 1;
    }
    const auto fields = readFields(data);
    for (const auto& [key, value] : fields) {
        std::printf("%-16s %s\n", key.c_str(), value.c_str());
    }

    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string expected = argv[i];
        const auto equals = expected.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "not FIELD=value: %s\n", argv[i]);
            return 2;
        }
        const std::string key = expected.substr(0, equals);
        const std::string value = expected.substr(equals + 1);
        const auto found = fields.find(key);
        if (found == fields.end()) {
            std::fprintf(stderr, "missing: %s\n", key.c_str());
            status = 1;
        } else if (found->second != value) {
            std::fprintf(stderr, "%s is \"%s\", expected \"%s\"\n", key.c_str(),
                         found->second.c_str(), value.c_str());
            status = 1;
        }
    }
    return status;
}
