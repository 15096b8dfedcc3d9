// The host program: creates the installed plug-in's filler through its
// exported constructor, keeps and destroys it as an IDataFiller, and checks
// the properties it writes against this host's media core, that an exception
// of the host crosses the plug-in intact, and that every reference the
// plug-in took came back.
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "ConsumerHost.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"

namespace {

using Params = std::map<std::string, std::string>;
using consumerhost::Object;

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

std::string text(const Params& params) {
    std::string out;
    for (const auto& [key, value] : params) {
        out += "  " + key + "=" + value + "\n";
    }
    return out;
}

void checkReferencesBack(const char* when) {
    for (Object object : {Object::Factory, Object::EncoderPolicy, Object::DecoderPolicy}) {
        const long refs = consumerhost::referenceCount(object);
        check(refs == 1, std::string(when) + ": object " +
                             std::to_string(static_cast<int>(object)) + " holds " +
                             std::to_string(refs) + " references instead of the host's one");
    }
}

} // namespace

int main() {
    // NVENC is partly enabled (hevc-nvenc is disabled), NVDEC has a decoder
    // but is not listed, AMF is listed without any codec.
    const Params expected{
        {"HOST_KEY", "kept"},       {"AMF_AVAILABLE", "NO"},    {"AMF_ENABLED", "NO"},
        {"IM_HW_AVAILABLE", "YES"}, {"IM_HW_ENABLED", "YES"},   {"NVDEC_AVAILABLE", "YES"},
        {"NVDEC_ENABLED", "NO"},    {"NVENC_AVAILABLE", "YES"}, {"NVENC_ENABLED", "YES"},
    };
    {
        std::unique_ptr<Zorvel::Tracking::IDataFiller> filler =
            std::make_unique<Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller>();
        check(consumerhost::fillersAlive() == 1, "one filler alive after construction");

        Params params{{"HOST_KEY", "kept"}, {"AMF_AVAILABLE", "stale"}};
        filler->appendParams(params);
        check(params == expected, "properties:\n" + text(params));
        checkReferencesBack("after appendParams");
        std::printf("appendParams wrote:\n%s", text(params).c_str());

        consumerhost::failNextPolicyQuestion("policy store unavailable");
        Params partial;
        bool caught = false;
        try {
            filler->appendParams(partial);
        } catch (const std::runtime_error& error) {
            caught = true;
            check(std::string(error.what()) == "policy store unavailable",
                  std::string("exception message: ") + error.what());
        }
        check(caught, "the host's exception reaches the program");
        const Params availableOnly{{"AMF_AVAILABLE", "NO"},
                                   {"IM_HW_AVAILABLE", "YES"},
                                   {"NVDEC_AVAILABLE", "YES"},
                                   {"NVENC_AVAILABLE", "YES"}};
        check(partial == availableOnly, "properties left by the exception:\n" + text(partial));
        checkReferencesBack("after the exception");
    }
    check(consumerhost::fillersAlive() == 0, "the filler is destroyed through IDataFiller*");

    if (failures != 0) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    std::puts("all checks passed");
    return 0;
}
