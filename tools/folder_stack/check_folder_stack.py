#!/usr/bin/env python3
"""Checks that the source folders form one stack.

Each folder of src/ may include headers of, and link, only the folders below
it in STACK (and itself); folders on one level do not use each other. Besides:
no file reaches into another folder's internal/ headers, and only src/python
includes Python.h or a header of src/python.

Usage: python3 tools/folder_stack/check_folder_stack.py [repository root]
Prints every breach and exits with 1 when there is one.
"""
import pathlib
import re
import sys

# Bottom first; the folders of one entry share a level.
STACK = [
    ("base",),
    ("alphabet", "ngram"),
    ("language",),
    ("constant",),
    ("model",),
    ("file",),
    ("detector",),
    ("builder", "writer"),
    ("lib",),
    ("python",),
    ("tools",),
]
LEVEL = {folder: level for level, folders in enumerate(STACK) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)
LIBRARY = re.compile(r"tavelo_library\(\s*(\w+)(.*?)\)", re.DOTALL)
LINK = re.compile(r"target_link_libraries\(\s*(\w+)(.*?)\)", re.DOTALL)
TARGET = re.compile(r"\btavelo_(\w+)")


def folder_of_target(name):
    """The src folder a tavelo_* target belongs to, or None."""
    for folder in LEVEL:
        if name == folder or name.startswith(folder + "_"):
            return folder
    return None


def check_includes(root, errors):
    sources = [(p, p.relative_to(root / "src").parts[0]) for p in (root / "src").rglob("*")
               if p.suffix in (".h", ".cc")]
    sources += [(p, "tools") for p in (root / "tools").rglob("*") if p.suffix in (".h", ".cc")]
    for path, folder in sources:
        rel = path.relative_to(root)
        for header in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if header == "Python.h" and folder != "python":
                errors.append(f"{rel}: includes Python.h outside src/python")
            parts = header.split("/")
            target = parts[0]
            if len(parts) < 2 or target not in LEVEL or target == folder:
                continue
            if "internal" in parts[1:-1]:
                errors.append(f"{rel}: reaches into {'/'.join(parts[:-1])}/")
            if LEVEL[target] >= LEVEL[folder]:
                errors.append(f"{rel}: {folder} includes {header}, which is not below it")


def check_links(root, errors):
    for cmake in sorted((root / "src").glob("*/CMakeLists.txt")):
        folder = cmake.parent.name
        text = re.sub(r"#.*", "", cmake.read_text(encoding="utf-8"))
        for name, _ in LIBRARY.findall(text):
            if name != folder:
                errors.append(f"{cmake.relative_to(root)}: a second library tavelo_{name}")
        links = [(f"tavelo_{n}", body) for n, body in LIBRARY.findall(text)]
        links += LINK.findall(text)
        for target, body in links:
            if folder_of_target(target.removeprefix("tavelo_")) != folder:
                continue
            for dep in TARGET.findall(body):
                dep_folder = folder_of_target(dep)
                if dep_folder is None or dep_folder == folder:
                    continue
                if LEVEL[dep_folder] >= LEVEL[folder]:
                    errors.append(f"{cmake.relative_to(root)}: {target} links tavelo_{dep}, "
                                  "which is not below it")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    errors = []
    check_includes(root, errors)
    check_links(root, errors)
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
