#!/usr/bin/env python3
"""Fails when the subsystems of src/ depend on each other in a circle.

A subsystem is a folder of src/. A file depends on the subsystem of every project header it includes. Two kinds of
file are placed apart:
  - the shell's top (the screen flow, the start-up and the main window) knows every subsystem and is known by none,
    so it is a node of its own, "shell/flow";
  - the two leaf headers below are plain types that every layer passes around (the store's result type, the arrays
    of a test run); including one makes no dependency, and a leaf must itself include no project header of
    another folder.
Usage: check_subsystem_cycles.py SRC_DIR
"""
import os
import re
import sys

FLOW = {"ScreenFlow.h", "ScreenFlow.cpp", "Startup.h", "Startup.cpp", "frmTitM.h", "frmTitM.cpp"}
LEAVES = {"store/Result.h", "scoring/TestArrays.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(src):
    files = {}
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, src)
                if "/" not in rel:
                    continue  # main.cpp: the program itself
                with open(path, encoding="utf-8") as f:
                    files[rel] = [m.group(1) for m in map(INCLUDE.match, f) if m]

    def resolve(rel, inc):
        here = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
        return here if here in files else (inc if inc in files else None)

    def node(rel):
        folder, name = rel.split("/", 1)
        return "shell/flow" if folder == "shell" and name in FLOW else folder

    deps = {rel: [t for t in (resolve(rel, i) for i in incs) if t] for rel, incs in files.items()}
    leaves = LEAVES & set(files)
    for leaf in sorted(leaves):
        foreign = [t for t in deps[leaf] if t.split("/", 1)[0] != leaf.split("/", 1)[0]]
        if foreign:
            print(f"{leaf} is a leaf header and may include no other subsystem, but includes {', '.join(foreign)}")
            return 1

    edges = {}
    for rel, targets in deps.items():
        for t in targets:
            a, b = node(rel), node(t)
            if a != b and t not in leaves:
                edges.setdefault(a, {}).setdefault(b, []).append(f"{rel} -> {t}")

    # Every circle shows as an edge a -> b with a path back from b to a.
    def path(start, goal):
        seen, stack = {start}, [(start, [start])]
        while stack:
            here, trail = stack.pop()
            for nxt in sorted(edges.get(here, {})):
                if nxt == goal:
                    return trail + [nxt]
                if nxt not in seen:
                    seen.add(nxt)
                    stack.append((nxt, trail + [nxt]))
        return None

    circles = []
    for a in sorted(edges):
        for b in sorted(edges[a]):
            back = path(b, a)
            if back:
                circles.append(f"{a} -> {' -> '.join(back)}   (e.g. {edges[a][b][0]})")
    nodes = sorted({node(r) for r in files})
    if circles:
        print("The subsystems of src/ depend on each other in a circle:")
        for c in circles:
            print("  " + c)
        return 1
    print(f"No circles between the subsystems ({', '.join(nodes)}); leaf headers: {', '.join(sorted(leaves))}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
