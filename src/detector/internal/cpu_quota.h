// The CPU quota of the control group this process runs in, as a number of
// processors: how many the pool can keep busy inside a container that is
// limited by time rather than by an affinity mask.
//
// Read from the files of a Linux system below `root` ("/" in the product,
// a fixture folder in tests):
//   proc/self/cgroup     "<id>:<controllers>:<path>" per hierarchy; the line
//                        "0::<path>" is the unified (v2) group, a line whose
//                        controllers include "cpu" the v1 cpu group, which
//                        wins when both are there (it is where the cpu
//                        controller then lives)
//   proc/self/mountinfo  where each hierarchy is mounted: fields 4 (root of
//                        the mount inside the hierarchy) and 5 (mount point),
//                        and after the "-" field the file system type
//                        ("cgroup2", or "cgroup" with "cpu" among its super
//                        options)
//   v2: <group>/cpu.max                 "max <period>" or "<quota> <period>"
//   v1: <group>/cpu.cfs_quota_us and cpu.cfs_period_us   (quota -1: none)
// The group and each of its ancestors up to the mount point may carry a
// quota; the smallest counts. A quota is rounded up to whole processors and
// is never below 1 (a quota of half a processor still needs one thread).
//
// None when no quota applies or the files are missing or malformed: other
// systems have no such files, and a quota that cannot be read limits
// nothing.
//
// Thread-safety: reads files only; may be called from any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace tavelo::internal {

std::optional<std::size_t> cgroup_cpu_limit(const std::filesystem::path& root);

}  // namespace tavelo::internal
