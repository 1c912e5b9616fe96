#!/usr/bin/env python3
"""The static checks of the test command: clang-tidy (.clang-tidy at the root) over the project's own translation
units, each once, several at a time, with the compile commands of the build.

A unit whose preprocessed text, compile flags, clang-tidy configuration and clang-tidy version are those of an earlier
clean pass is not checked again, so a run after a small change checks only the units the change reaches. A unit with a
finding is never recorded. The record names the source folder by a placeholder, so every checkout of the project on
the machine shares it (like ccache's base_dir): a new checkout of a tree checked elsewhere starts with its record.
It lives in $XDG_CACHE_HOME/evrimo/static-checks (~/.cache/...), or where --record says.

Usage: static_checks.py --build BUILD_DIR --source SOURCE_DIR [--clang-tidy PATH] [--jobs N] [--record DIR]
                        [--no-record] [REGEX]
REGEX (default "(src|tools|tests)/.*\\.cpp$") is matched against each unit's path relative to SOURCE_DIR.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import resource
import shlex
import subprocess
import sys
import time


def arguments_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def without_precompiled_header(args):
    """The compiler's precompiled header is of no use to clang-tidy (another compiler's format): its -include goes,
    the sources include what they use themselves."""
    kept = []
    skip = False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if a == "-Winvalid-pch" or (a.startswith("-include") and "cmake_pch" in a):
            continue
        kept.append(a)
    return kept


def preprocessing_command(args):
    """The unit's compile command turned into one that writes its preprocessed text to standard output."""
    out = [args[0]]
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(a)
    return out + ["-E", "-o", "-"]


def configurations(path, source):
    """The .clang-tidy files that apply to a unit: those of its folder and every folder above it up to the source
    folder."""
    found = []
    folder = os.path.dirname(path)
    while True:
        candidate = os.path.join(folder, ".clang-tidy")
        if os.path.isfile(candidate):
            found.append(candidate)
        if os.path.samefile(folder, source) or os.path.dirname(folder) == folder:
            break
        folder = os.path.dirname(folder)
    return found


def unit_key(entry, tool_version, source):
    """The unit's checked inputs, with the source folder's path in them replaced by a placeholder."""
    place = source.encode()
    digest = hashlib.sha256()
    digest.update(tool_version)
    for config in configurations(entry["file"], source):
        digest.update(os.path.relpath(config, source).encode())
        with open(config, "rb") as f:
            digest.update(f.read())
    digest.update("\0".join(entry["arguments"]).encode().replace(place, b"<source>"))
    pre = subprocess.run(preprocessing_command(entry["arguments"]), cwd=entry["directory"], capture_output=True)
    if pre.returncode != 0:
        return None  # clang-tidy reports what is wrong with the unit
    digest.update(pre.stdout.replace(place, b"<source>"))
    return digest.hexdigest()


def processor_seconds():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--clang-tidy", default="clang-tidy")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--record", help="the folder of the record of clean passes")
    parser.add_argument("--no-record", action="store_true", help="check every unit and record no clean pass")
    parser.add_argument("regex", nargs="?", default=r"(src|tools|tests)/.*\.cpp$")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    source = os.path.realpath(opts.source)
    pattern = re.compile(opts.regex)

    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    # clang-tidy reads the commands of every unit of the source folder, each once (a unit compiled into two targets
    # has two), whatever the regex chooses: another run beside this one writes the same database.
    own = {}
    for entry in database:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not os.path.relpath(path, source).startswith("..") and path not in own:
            own[path] = {"directory": entry["directory"], "file": path,
                         "arguments": without_precompiled_header(arguments_of(entry))}
    units = [e for path, e in sorted(own.items()) if pattern.match(os.path.relpath(path, source))]
    if not units:
        print(f"static checks: no unit of {source} matches {opts.regex}", file=sys.stderr)
        return 1

    work = os.path.join(build, "static-checks")
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    passed = opts.record or os.path.join(cache, "evrimo", "static-checks")
    os.makedirs(work, exist_ok=True)
    os.makedirs(passed, exist_ok=True)
    written = os.path.join(work, f"compile_commands.json.{os.getpid()}")
    with open(written, "w", encoding="utf-8") as f:
        json.dump(list(own.values()), f, indent=1)
    os.replace(written, os.path.join(work, "compile_commands.json"))
    version = subprocess.run([opts.clang_tidy, "--version"], capture_output=True, check=True).stdout

    def check(entry):
        key = None if opts.no_record else unit_key(entry, version, source)
        if key and os.path.exists(os.path.join(passed, key)):
            return entry["file"], "recorded", ""
        run = subprocess.run([opts.clang_tidy, "-quiet", "-p", work, entry["file"]], cwd=entry["directory"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return entry["file"], "finding", run.stdout + run.stderr
        if key:
            open(os.path.join(passed, key), "w").close()
        return entry["file"], "clean", ""

    started = time.monotonic()
    tally = {"clean": 0, "recorded": 0, "finding": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for done in concurrent.futures.as_completed([pool.submit(check, unit) for unit in units]):
            path, outcome, text = done.result()
            tally[outcome] += 1
            if outcome == "finding":
                print(f"== {os.path.relpath(path, source)}\n{text}", flush=True)
    print(f"static checks: {len(units)} units, {tally['clean'] + tally['finding']} checked "
          f"({tally['finding']} with findings), {tally['recorded']} unchanged since a clean pass; "
          f"{time.monotonic() - started:.0f} s with {opts.jobs} at a time, "
          f"{processor_seconds():.0f} s of processor time")
    return 1 if tally["finding"] else 0


if __name__ == "__main__":
    sys.exit(main())
