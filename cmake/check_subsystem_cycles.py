#!/usr/bin/env python3
"""Fails when the folders of src/ break the layering: a circle, or a layer that reaches where it may not.

A folder of src/ is a node; a file depends on the folder of every project header it includes. Every folder counts,
none is left out or split by file name. The rules:
  - no circle between folders;
  - base/ is the bottom: its files include only base/;
  - ui/, the widget base, stands on base/ alone;
  - app/ is the top: no other folder includes it.
Usage: check_subsystem_cycles.py SRC_DIR
"""
import os
import re
import sys

BOTTOM = "base"
WIDGET_BASE = "ui"
TOP = "app"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(src):
    files = {}
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, src)
                if "/" not in rel:
                    continue  # a file beside the folders belongs to none
                with open(path, encoding="utf-8") as f:
                    files[rel] = [m.group(1) for m in map(INCLUDE.match, f) if m]

    def resolve(rel, inc):
        here = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
        return here if here in files else (inc if inc in files else None)

    def folder(rel):
        return rel.split("/", 1)[0]

    edges = {}
    for rel, incs in files.items():
        for t in (resolve(rel, i) for i in incs):
            if t and folder(rel) != folder(t):
                edges.setdefault(folder(rel), {}).setdefault(folder(t), []).append(f"{rel} -> {t}")

    offences = []
    for a, targets in sorted(edges.items()):
        for b, examples in sorted(targets.items()):
            if a == BOTTOM:
                offences.append(f"{BOTTOM}/ is the bottom layer and includes {b}/   (e.g. {examples[0]})")
            elif a == WIDGET_BASE and b != BOTTOM:
                offences.append(f"{WIDGET_BASE}/ stands on {BOTTOM}/ alone and includes {b}/   (e.g. {examples[0]})")
            if b == TOP:
                offences.append(f"{TOP}/ is the top layer and is included by {a}/   (e.g. {examples[0]})")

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
    if offences:
        print("The layers of src/ are broken:")
        for o in offences:
            print("  " + o)
    if circles:
        print("The folders of src/ depend on each other in a circle:")
        for c in circles:
            print("  " + c)
    if offences or circles:
        return 1
    nodes = sorted({folder(r) for r in files})
    print(f"The layers hold and no folders form a circle ({', '.join(nodes)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
