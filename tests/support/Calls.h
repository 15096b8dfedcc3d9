// Journal lines that the unit tests expect, named after the steps of the
// queries that make them, so that an expected journal reads as those steps.
#pragma once

#include <initializer_list>
#include <string>

#include "support/HostTest.h"

namespace testsupport::calls {

// The parts one after the other.
inline Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// AcceleratorTypeToImplName for the accelerator.
inline std::string nameOf(const Accelerator& a) {
    return "AcceleratorTypeToImplName(" + std::to_string(static_cast<int>(a.type)) + ")";
}

inline Lines fetchFactory() {
    return {"CoreManager::Instance()", "CoreManager::GetCodecFactory()"};
}

inline Lines fetchPolicies() {
    return {"CoreManager::Instance()", "CoreManager::GetEncoderPolicy()", "CoreManager::Instance()",
            "CoreManager::GetDecoderPolicy()"};
}

// Factory.<list>("<name>"), e.g. list GetDecodersForImpl.
inline std::string entriesRequest(const char* list, const Accelerator& a) {
    return std::string("Factory.") + list + "(" + simhost::quoted(a.implName) + ")";
}

// One codec-list test: the factory, the name, the list of entries filed
// under it, the factory given back.
inline Lines codecListTest(const char* list, const Accelerator& a) {
    return concat({fetchFactory(), {nameOf(a), entriesRequest(list, a), "release(Factory)"}});
}

// One name-list test: the factory, the list of implementation names, the
// accelerator's name, the factory given back.
inline Lines nameListTest(const char* list, const Accelerator& a) {
    return concat(
        {fetchFactory(), {std::string("Factory.") + list + "(0)", nameOf(a), "release(Factory)"}});
}

// A policy (EncoderPolicy or DecoderPolicy) asked about one entry, under a
// freshly computed name.
inline Lines judgement(const char* policy, const std::string& entry, const Accelerator& a) {
    return {nameOf(a), std::string(policy) + ".IsImplDisabled(" + simhost::quoted(entry) + ", " +
                           simhost::quoted(a.implName) + ")"};
}

// The enable-state query's opening: the factory and both entry lists.
inline Lines listRequests(const Accelerator& a) {
    return concat({fetchFactory(),
                   {nameOf(a), entriesRequest("GetEncodersForImpl", a), nameOf(a),
                    entriesRequest("GetDecodersForImpl", a)}});
}

// The references that the enable-state query gives back at its end.
inline Lines queryReleases() {
    return {"release(Factory)", "release(EncoderPolicy)", "release(DecoderPolicy)"};
}

} // namespace testsupport::calls
