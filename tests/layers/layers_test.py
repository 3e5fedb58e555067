#!/usr/bin/env python3
"""Checks the source tree's layers: no two folders under src/ include each other, and the
build refuses an include of a layer above (a probe that does so does not compile, while
the same probe one layer down does)."""
import re
import subprocess
import sys
from pathlib import Path

src, build, cmake = Path(sys.argv[1]), sys.argv[2], sys.argv[3]
failures = []

# The folder of a file or include path: the first one or two path parts ("webpanels/host").
def folder(parts):
    if len(parts) > 2 and (src / parts[0] / parts[1]).is_dir():
        return parts[0] + "/" + parts[1]
    return parts[0]

edges = set()
for f in src.rglob("*"):
    if f.suffix not in (".h", ".cpp"):
        continue
    here = folder(f.relative_to(src).parts)
    for inc in re.findall(r'^#include "([^"]+)"', f.read_text(encoding="utf-8"), re.M):
        parts = Path(inc).parts
        if len(parts) > 1 and (src / parts[0]).is_dir():
            there = folder(parts)
            if there != here:
                edges.add((here, there))
pairs = sorted({tuple(sorted(e)) for e in edges if (e[1], e[0]) in edges})
for a, b in pairs:
    failures.append(f"{a} and {b} include each other")

def builds(target):
    r = subprocess.run([cmake, "--build", build, "--target", target], capture_output=True, text=True)
    return r.returncode == 0, r.stdout + r.stderr

ok, out = builds("layer_probe_below")
if not ok:
    failures.append("a layer's include of a layer below it does not build:\n" + out[-2000:])
ok, out = builds("layer_probe_above")
if ok:
    failures.append("a layer's include of a layer above it builds")
elif "No such file" not in out:
    failures.append("the upward probe failed for another reason:\n" + out[-2000:])

for f in failures:
    print("FAIL:", f)
print(f"{len(edges)} folder dependencies, {len(pairs)} mutual")
sys.exit(1 if failures else 0)
