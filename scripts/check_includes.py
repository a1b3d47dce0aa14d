#!/usr/bin/env python3
"""Fails when an include line breaks the folders' dependency rules.

Usage: check_includes.py [SOURCE_ROOT]

Dependencies run one way: app -> controls, engine, platform; controls -> platform;
engine -> imaging -> platform core; tools -> engine. The application sees only the engine's flat
interface; the engine, the imaging kit and the platform core have no Qt. Tests, benchmarks and
fuzz targets may include anything.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp")

# Folder of the including file (longest prefix wins) -> prefixes of the project headers it may
# include. A prefix ending in '/' is a folder; anything else is one file.
ALLOWED = {
    "platform/core/": ["platform/core/"],
    "platform/gui/": ["platform/core/", "platform/gui/"],
    "imaging/": ["imaging/", "platform/core/"],
    "engine/": ["engine/", "imaging/", "platform/core/"],
    "controls/": ["controls/", "platform/"],
    "app/": ["app/", "controls/", "platform/", "engine/pdfconv.h", "engine/format_code.h"],
    "tools/": ["tools/", "engine/"],
    "plugins/quillmar5/": ["plugins/quillmar5/", "platform/core/"],
    "res/": ["res/", "platform/"],
}
# Folders whose files may not reach Qt.
NO_QT = ("platform/core/", "imaging/", "engine/", "tools/", "plugins/")
# Folders the rules do not cover.
FREE = ("tests/", "bench/", "fuzz/", "build")

PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<(Q[A-Za-z]*)(/[^>]*)?>")


def rule_for(path):
    best = None
    for folder in ALLOWED:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allowed(prefixes, header):
    return any(header.startswith(p) if p.endswith("/") else header == p for p in prefixes)


def check_file(root, path):
    problems = []
    folder = rule_for(path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            where = f"{path}:{number}"
            project = PROJECT_INCLUDE.match(line)
            if project:
                header = project.group(1)
                if "/" not in header:
                    problems.append(f"{where}: \"{header}\" is not named by its path from the source root")
                elif folder is None:
                    problems.append(f"{where}: {path} lies in no folder with dependency rules")
                elif not allowed(ALLOWED[folder], header):
                    problems.append(f"{where}: {folder} may not include \"{header}\"")
                continue
            qt = SYSTEM_INCLUDE.match(line)
            if qt and path.startswith(NO_QT):
                problems.append(f"{where}: {path.split('/')[0]}/ has no Qt, but includes <{qt.group(1)}>")
    return problems


def source_files(root):
    for folder, dirs, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        relative = "" if relative == "." else relative + "/"
        dirs[:] = [d for d in dirs if not d.startswith(".") and not (relative + d + "/").startswith(FREE)]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                yield relative + name


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = []
    for path in sorted(source_files(root)):
        if not path.startswith(FREE):
            problems.extend(check_file(root, path))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
