#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the include graph between the folders of src/: one line a pair of folders with
the number of #include lines from the first into the second, the includes that go up
the layer order (with the files that make them), and the cycles between folders.

Usage: scripts/include-graph.py [SRC_DIR]    (exit status 1 when a folder includes one above it)
"""
import os
import re
import sys
from collections import defaultdict

# The layers from the bottom up. A folder may include its own files and those of the
# folders below it. host/ is the front-end above everything.
LAYERS = ["base", "platform", "data", "graphics", "display", "mechanics", "memory",
          "ui", "files", "app", "host"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/[^"]+"')


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src")
    edges = defaultdict(list)  # (from, to) -> [file:line]
    folders = set()
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        folders.add(folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(path, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and m.group(1) != folder:
                        edges[(folder, m.group(1))].append(f"{folder}/{name}:{number}")
    rank = {name: i for i, name in enumerate(LAYERS)}
    unknown = sorted(f for f in folders if f not in rank)
    print("layers (bottom up): " + " < ".join(l for l in LAYERS if l in folders))
    if unknown:
        print("folders outside the layer order: " + ", ".join(unknown))
    print("\nincludes between folders:")
    for (a, b), where in sorted(edges.items()):
        print(f"  {a:10} -> {b:10} {len(where):4}")
    upward = [(a, b, w) for (a, b), w in sorted(edges.items())
              if a in rank and b in rank and rank[b] > rank[a]]
    print(f"\nupward includes: {sum(len(w) for _, _, w in upward)}")
    for a, b, where in upward:
        for place in where:
            print(f"  {a} -> {b}  {place}")
    cycles = sorted({tuple(sorted((a, b))) for (a, b) in edges if (b, a) in edges})
    print(f"\nfolder cycles: {len(cycles)}")
    for a, b in cycles:
        print(f"  {a} <-> {b}")
    return 1 if upward or cycles else 0


if __name__ == "__main__":
    sys.exit(main())
