#!/usr/bin/env bash
# Replaces (or appends) one delimited section of BENCHMARKS.md, so that
# scripts measuring different things each keep their own figures there.
#   benchmarks-section.sh NAME FILE   the section NAME gets the text of FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
text=$2
python3 - "$root/BENCHMARKS.md" "$name" "$text" <<'PY'
import os, sys
path, name, text_file = sys.argv[1:4]
begin, end = f"<!-- {name}: begin -->", f"<!-- {name}: end -->"
body = open(text_file, encoding="utf-8").read().rstrip("\n")
old = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
block = f"{begin}\n{body}\n{end}"
if begin in old and end in old:
    head, rest = old.split(begin, 1)
    new = head + block + rest.split(end, 1)[1]
else:
    new = old.rstrip("\n") + ("\n\n" if old else "") + block + "\n"
open(path, "w", encoding="utf-8").write(new)
PY
