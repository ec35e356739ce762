#pragma once
// The built extension library as the runtime loads it: opening it, its exports, and what an
// object without a JVM behind it answers. The host's library calls are the platform edge's
// (windows/, posix/).

#include <string>

#include "kf/rt/exports.h"

namespace kf::uddi::test {

// The extension as the tests open it.
extern const char* const kExtension;

void* OpenLibrary(const std::string& path);
void* Symbol(void* lib, const char* name);
// The number of this process, to name folders of its own.
long CurrentProcessId();

struct Exports {
    rt::GetVersionFn version = nullptr;
    rt::GetDescriptionFn description = nullptr;
    rt::CreateNonVisualObjectFn create = nullptr;
};

// Opens the library at path and finds the three exports (failing the test when it cannot).
Exports Load(const std::string& path);

// Every function of an object without a JVM behind it: -1, or -9 for a malformed call.
void ExpectAllFunctionsFail(rt::NativeObject* o);

} // namespace kf::uddi::test
