/*
 * Resident pages, the second field of /proc/self/statm, times the page size, in MiB.
 */
#include "processmemory.h"

#include <fstream>

#include <unistd.h>

namespace kf::bench {

double ProcessMemoryMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

} // namespace kf::bench
