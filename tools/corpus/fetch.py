"""Resolves the package list against the lock file and downloads what the cache lacks.

Debian packages are fetched with `apt-get download` (nothing is installed),
npm packages with `npm pack`. A package whose file is already in the cache with
the locked checksum is not fetched again.
"""

import concurrent.futures
import hashlib
import json
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE_LIST = os.path.join(HERE, "packages.json")
LOCK_FILE = os.path.join(HERE, "packages.lock")


def cache_dir():
    """The cache root: $TAVELO_CORPUS_CACHE, else ${XDG_CACHE_HOME:-$HOME/.cache}/tavelo-corpus."""
    explicit = os.environ.get("TAVELO_CORPUS_CACHE")
    if explicit:
        return os.path.abspath(explicit)
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(os.path.abspath(base), "tavelo-corpus")


class Package:
    """One registry package: where it comes from, what to read in it and for which language."""

    def __init__(self, registry, name, formats, language=None, options=None):
        self.registry = registry
        self.name = name
        self.formats = list(formats)
        self.language = language
        self.options = dict(options or {})
        self.version = None
        self.checksum = None
        self.size = 0

    @property
    def key(self):
        return f"{self.registry}:{self.name}"

    def file_name(self):
        safe = self.version.replace(":", "%3a")
        if self.registry == "debian":
            return f"{self.name}_{safe}.deb"
        return f"{self.name}-{safe}.tgz"

    def path(self, root):
        return os.path.join(root, "downloads", self.registry, self.file_name())


def load_package_list(path=PACKAGE_LIST):
    with open(path, encoding="utf-8") as handle:
        listing = json.load(handle)
    packages = []
    for family in listing["debian_families"]:
        for suffix, language in family["members"].items():
            name = family["family"] + ("-" + suffix if suffix else "")
            packages.append(Package("debian", name, family["formats"], language))
    reserved = {"package", "formats", "language"}
    for entry in listing["debian_packages"]:
        options = {k: v for k, v in entry.items() if k not in reserved}
        packages.append(Package("debian", entry["package"], entry["formats"], entry.get("language"), options))
    for entry in listing["npm_packages"]:
        options = {k: v for k, v in entry.items() if k not in reserved}
        packages.append(Package("npm", entry["package"], entry["formats"], entry.get("language"), options))
    packages.sort(key=lambda p: p.key)
    return packages


def read_lock(path=LOCK_FILE):
    """Returns {key: (version, checksum, size)} from the lock file; empty when it is absent."""
    locked = {}
    if not os.path.exists(path):
        return locked
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            registry, name, version, checksum, size = line.split()
            locked[f"{registry}:{name}"] = (version, checksum, int(size))
    return locked


def write_lock(packages, path=LOCK_FILE):
    lines = ["# registry name version checksum bytes: the exact files the corpus was built from\n"]
    for p in sorted(packages, key=lambda p: p.key):
        lines.append(f"{p.registry} {p.name} {p.version} {p.checksum} {p.size}\n")
    with open(path, "w", encoding="utf-8") as handle:
        handle.writelines(lines)


def _debian_candidates(names):
    """Version, SHA256 and size of the candidate version of each Debian package."""
    result = {}
    if not names:
        return result
    out = subprocess.run(["apt-cache", "show", "--no-all-versions", *names],
                         capture_output=True, text=True, check=True).stdout
    for block in out.split("\n\n"):
        fields = {}
        for line in block.splitlines():
            if ":" in line and not line.startswith(" "):
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        if "Package" in fields:
            result.setdefault(fields["Package"], (fields["Version"], fields["SHA256"], int(fields["Size"])))
    return result


def _npm_candidate(name):
    out = subprocess.run(["npm", "view", "--json", name, "version", "dist.shasum", "dist.integrity"],
                         capture_output=True, text=True, check=True).stdout
    info = json.loads(out)
    return info["version"], "sha1-" + info["dist.shasum"]


def resolve(packages, update_lock=False):
    """Gives every package its version and checksum: from the lock file, or from
    the registries for packages the lock lacks (and for all with update_lock)."""
    locked = {} if update_lock else read_lock()
    missing = [p for p in packages if p.key not in locked]
    debian = _debian_candidates([p.name for p in missing if p.registry == "debian"])
    for p in packages:
        if p.key in locked:
            p.version, p.checksum, p.size = locked[p.key]
        elif p.registry == "debian":
            if p.name not in debian:
                raise SystemExit(f"package {p.name} is not known to apt (run apt-get update)")
            p.version, sha, p.size = debian[p.name]
            p.checksum = "sha256-" + sha
        else:
            p.version, p.checksum = _npm_candidate(p.name)
    return bool(missing)


def _digest(path, algorithm):
    h = hashlib.new(algorithm)
    with open(path, "rb") as handle:
        for block in iter(lambda: handle.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def _verified(package, path):
    if not os.path.exists(path):
        return False
    algorithm, _, expected = package.checksum.partition("-")
    return _digest(path, algorithm) == expected


def _download_one(package, root):
    target = package.path(root)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with tempfile.TemporaryDirectory(dir=os.path.dirname(target)) as work:
        if package.registry == "debian":
            cmd = ["apt-get", "download", "-q", f"{package.name}={package.version}"]
        else:
            cmd = ["npm", "pack", "--silent", f"{package.name}@{package.version}"]
        done = subprocess.run(cmd, cwd=work, capture_output=True, text=True)
        files = os.listdir(work)
        if done.returncode != 0 or len(files) != 1:
            raise RuntimeError(f"fetching {package.key} failed: {done.stderr.strip()}")
        fetched = os.path.join(work, files[0])
        if not _verified(package, fetched):
            raise RuntimeError(f"{package.key} {package.version}: checksum differs from the lock")
        if package.registry == "npm" and not package.size:
            package.size = os.path.getsize(fetched)
        os.replace(fetched, target)
    return os.path.getsize(target)


def download(packages, root, jobs, log):
    """Fetches every package whose file is not already in the cache. Returns
    the number of bytes downloaded."""
    todo = [p for p in packages if not _verified(p, p.path(root))]
    for p in packages:
        if p not in todo and p.registry == "npm" and not p.size:
            p.size = os.path.getsize(p.path(root))
    if not todo:
        log(f"[download] all {len(packages)} packages already in the cache")
        return 0
    todo.sort(key=lambda p: (-p.size, p.key))
    total = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(_download_one, p, root): p for p in todo}
        for n, future in enumerate(concurrent.futures.as_completed(futures), 1):
            size = future.result()
            total += size
            p = futures[future]
            log(f"[download] {n}/{len(todo)} {p.name} {size / 1e6:.1f} MB (total {total / 1e6:.1f} MB)")
    return total
