// Shared set-up of the Wine tests: paths beside the test program, running programs,
// registering the server with regsvr32, and the reader over the real registry.
#pragma once

#include <windows.h>

#include <string>

#include "kf/wintest/process.h"
#include "winregistryreader.h"

namespace kf::model::wintest {

using kf::wintest::Beside;
using kf::wintest::ReadFile;
using kf::wintest::RunProcess;

std::wstring ServerPath(); // full path of modelbridge.dll
int Regsvr32(bool unregister);

} // namespace kf::model::wintest
