// The memory a benchmark's process holds, in megabytes: its resident size on Linux, its
// private bytes under Wine (its working set where Wine reports none).
#pragma once

namespace kf::bench {

double ProcessMemoryMb();

} // namespace kf::bench
