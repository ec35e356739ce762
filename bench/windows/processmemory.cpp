#include "processmemory.h"

#include <windows.h>

#include <psapi.h>

namespace kf::bench {

// Wine fills the private bytes from swap use, often none: the working set stands in then.
double ProcessMemoryMb() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.WorkingSetSize;
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace kf::bench
