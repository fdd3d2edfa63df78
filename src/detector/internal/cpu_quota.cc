/*
 * Finds how many whole processors the cgroup CPU quota allows the current process, reading files
 * below a given root. It reads proc/self/cgroup for the process's group and whether it is a v1
 * group holding the cpu controller or a v2 unified one, then proc/self/mountinfo for where that
 * hierarchy is mounted. The group path is turned into a folder below the mount point, and the
 * quota is read at the mount point and at each folder down to the group, keeping the smallest. A
 * missing or unparsable file counts as no quota at that level.
 */
#include "detector/internal/cpu_quota.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::internal {
namespace {

namespace fs = std::filesystem;

enum class Version { kV1, kV2 };

struct Group {
  Version version;
  std::string path;  // inside the hierarchy, from proc/self/cgroup
};

struct Mount {
  std::string root;   // the hierarchy's folder shown at the mount point
  std::string point;  // where it is mounted
};

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return lines;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool contains(const std::vector<std::string_view>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Only a whole string of base-10 digits, optionally signed, parses; "max" or "12 " give nullopt.
std::optional<std::int64_t> parse_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The group holding the cpu controller: the v1 one when there is one.
std::optional<Group> find_group(const fs::path& root) {
  std::optional<Group> found;
  // Each line is "id:controllers:path"; v1 lines name their controllers, the v2 line has an empty
  // list.
  for (const std::string& line : read_lines(root / "proc/self/cgroup")) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    // Lines with fewer than two colons are skipped; the path after the second colon keeps any
    // colons of its own.
    if (second == std::string::npos) continue;
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      // The first v2 line is only remembered: a later v1 line listing cpu still returns at once
      // and wins.
      if (!found) found = Group{Version::kV2, path};
    } else if (contains(split(controllers, ','), "cpu")) {
      return Group{Version::kV1, path};
    }
  }
  return found;
}

std::optional<Mount> find_mount(const fs::path& root, Version version) {
  for (const std::string& line : read_lines(root / "proc/self/mountinfo")) {
    const std::vector<std::string_view> fields = split(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    // Needs the root and mount point fields plus three after the "-"; with no dash, end minus dash
    // is 0 and the line is skipped.
    if (fields.size() < 5 || fields.end() - dash < 4) continue;
    const std::string_view type = dash[1];
    const bool wanted = version == Version::kV2
                            ? type == "cgroup2"
                            : type == "cgroup" && contains(split(dash[3], ','), "cpu");
    if (wanted) return Mount{std::string(fields[3]), std::string(fields[4])};
  }
  return std::nullopt;
}

// Whole processors for `quota` of every `period`; none for no quota.
std::optional<std::size_t> processors_for(std::optional<std::int64_t> quota,
                                          std::optional<std::int64_t> period) {
  // A zero or negative quota, such as v1's -1, means no limit.
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  // Rounds up: quota 150000 of period 100000 gives 2, and 50000 of 100000 gives 1.
  const std::int64_t rounded_up = *quota / *period + (*quota % *period != 0 ? 1 : 0);
  return static_cast<std::size_t>(std::max<std::int64_t>(rounded_up, 1));
}

std::string first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The quota set on one group folder, if any.
std::optional<std::size_t> quota_of_folder(const fs::path& folder, Version version) {
  if (version == Version::kV2) {
    // "max 100000" (no quota) or "150000 100000".
    const std::string line = first_line(folder / "cpu.max");
    const std::vector<std::string_view> fields = split(line, ' ');
    // "max 100000" gets here as two fields but its quota fails to parse, giving no quota.
    if (fields.size() != 2) return std::nullopt;
    return processors_for(parse_number(fields[0]), parse_number(fields[1]));
  }
  return processors_for(parse_number(first_line(folder / "cpu.cfs_quota_us")),
                        parse_number(first_line(folder / "cpu.cfs_period_us")));
}

}  // namespace

std::optional<std::size_t> cgroup_cpu_limit(const fs::path& root) {
  const std::optional<Group> group = find_group(root);
  if (!group) return std::nullopt;
  const std::optional<Mount> mount = find_mount(root, group->version);
  if (!mount) return std::nullopt;

  // The group's folder below the mount point. A group outside the mounted
  // part of the hierarchy (another namespace's view) is read at the mount
  // point alone.
  std::string_view below;
  const std::string_view path = group->path;
  std::string_view mount_root = mount->root;
  // A root of "/" shows the whole hierarchy, so the full group path lies below the mount point.
  if (mount_root == "/") mount_root = {};
  // The root must end at a '/' boundary: root "/a" matches "/a/b" but not "/ab".
  if (path.starts_with(mount_root) &&
      (path.size() == mount_root.size() || path[mount_root.size()] == '/')) {
    // Group "/a/b/c" under root "/a" gives "/b/c".
    below = path.substr(mount_root.size());
  }

  // relative_path drops the leading '/', so the mount point is joined under `root` instead of
  // replacing it.
  fs::path folder = root / fs::path(mount->point).relative_path();
  std::optional<std::size_t> limit = quota_of_folder(folder, group->version);
  // Each ancestor's quota also binds, so the smallest along the path wins: 4 at the mount point
  // and 2 below give 2.
  for (const std::string_view part : split(below, '/')) {
    // Empty parts from leading or doubled '/', and "." or "..", are passed over, so the walk only
    // descends.
    if (part.empty() || part == "." || part == "..") continue;
    folder /= part;
    const std::optional<std::size_t> quota = quota_of_folder(folder, group->version);
    if (quota && (!limit || *quota < *limit)) limit = quota;
  }
  return limit;
}

}  // namespace tavelo::internal
