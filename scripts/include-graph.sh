#!/usr/bin/env bash
# Prints which folders of src/ include which (with the number of include
# lines), then, for each folder whose files stand in layers of their own,
# which of its files include which; then whether the graph has a cycle.
#   include-graph.sh          the graph
#   include-graph.sh --check  the graph, then every include that breaks the
#                             layers of scripts/include-layers.txt (an include
#                             of its own layer or a higher one, a folder or a
#                             file of a layered folder not in the layers, a
#                             cycle of folders or of files); exit status 1
#                             when there is one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
layers="$root/scripts/include-layers.txt"
check=0
[ "${1:-}" = --check ] && check=1
cd "$root/src"

# One line per include of a header by its folder: "file line folder header",
# the file and the header relative to src/. A name without a folder is one
# of the including file's own folder.
includes() {
  find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.rc' \) | sed 's@^\./@@' | sort |
    while read -r file; do
      grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
        sed -E 's@^([0-9]+):[^"]*"([^"]*)".*@\1 \2@' |
        while read -r line header; do
          case $header in
            */*) ;;
            *) header="${file%/*}/$header" ;;
          esac
          echo "$file $line ${file%%/*} $header"
        done
    done
}
all=$(includes)

# The layer of each folder ("number folder") and of each file of a folder
# whose files are layered ("number folder/name": name.h and name.cpp), from
# the layers file.
declare -A layer fileLayer layeredFolder
while read -r number name _; do
  case $number in ''|\#*) continue ;; esac
  case $name in
    */*) fileLayer[$name]=$number; layeredFolder[${name%%/*}]=1 ;;
    *) layer[$name]=$number ;;
  esac
done <"$layers"

# The includes between two files of one layered folder, by name without the
# extension; a source including its own header is none.
fileEdges() {
  echo "$all" | while read -r file line folder header; do
    [ -n "${layeredFolder[$folder]:-}" ] && [ "${header%%/*}" = "$folder" ] && [ -f "$header" ] || continue
    from=${file%.*} to=${header%.*}
    [ "$from" = "$to" ] || echo "$file $line $from $to $header"
  done
}
files=$(fileEdges)
# Folder to folder, headers of src/ only.
folders=$(ls -d */ | tr -d / | tr '\n' ' ')
edges=$(echo "$all" | awk -v folders="$folders" '
  BEGIN { n = split(folders, f, " "); for (i = 1; i <= n; ++i) known[f[i]] = 1 }
  { split($4, h, "/"); if (h[1] != $3 && (h[1] in known)) print $3, h[1] }')

echo "$edges" | sort | uniq -c | awk 'NF == 3 { printf "%-12s -> %-12s %3d\n", $2, $3, $1 }'
for folder in $(printf '%s\n' "${!layeredFolder[@]}" | sort); do
  echo "within $folder/:"
  echo "$files" | awk -v folder="$folder" '{ split($3, f, "/"); if (f[1] == folder) print $3, $4 }' |
    sort | uniq -c | awk 'NF == 3 { printf "  %-26s -> %-26s %3d\n", $2, $3, $1 }'
done
loops="${TMPDIR:-/tmp}/include-graph.$$"
trap 'rm -f "$loops"' EXIT
echo "$edges" | sort -u | tsort >/dev/null 2>"$loops" || true
status=0
if [ -s "$loops" ]; then
  echo "cycle:"; cat "$loops"
  status=1
else
  echo "no cycle"
fi
[ "$check" = 1 ] || exit 0

problems=0
for dir in */; do
  dir=${dir%/}
  if [ -z "${layer[$dir]:-}" ]; then
    echo "src/$dir/: a folder not in the layers ($layers)"
    problems=$((problems + 1))
  fi
done
while read -r file line folder header; do
  target=${header%%/*}
  [ -d "$target" ] && [ "$target" != "$folder" ] && [ -n "${layer[$folder]:-}" ] && [ -n "${layer[$target]:-}" ] ||
    continue
  if [ "${layer[$target]}" -le "${layer[$folder]}" ]; then
    echo "src/$file:$line: includes $header: $folder (layer ${layer[$folder]}) includes $target" \
      "(layer ${layer[$target]}), but only the layers below its own (a higher number)"
    problems=$((problems + 1))
  fi
done <<<"$all"
# Within a layered folder, each file includes only the files below its own.
for folder in "${!layeredFolder[@]}"; do
  [ -d "$folder" ] || continue
  for file in $(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.rc' \) | sort); do
    if [ -z "${fileLayer[${file%.*}]:-}" ]; then
      echo "src/$file: a file of $folder/ not in its layers ($layers)"
      problems=$((problems + 1))
    fi
  done
done
while read -r file line from to header; do
  [ -n "$file" ] && [ -n "${fileLayer[$from]:-}" ] && [ -n "${fileLayer[$to]:-}" ] || continue
  if [ "${fileLayer[$to]}" -le "${fileLayer[$from]}" ]; then
    echo "src/$file:$line: includes $header: $from (layer ${fileLayer[$from]} of ${from%%/*}/) includes $to" \
      "(layer ${fileLayer[$to]}), but only the files below its own (a higher number)"
    problems=$((problems + 1))
  fi
done <<<"$files"
# Files that include each other, through any number of steps.
echo "$all" | awk '{ print $1, $4 }' | while read -r file header; do
  [ -f "$header" ] && echo "$file $header"
done | tsort >/dev/null 2>"$loops" || true
if [ -s "$loops" ]; then
  echo "files that include each other:"; cat "$loops"
  problems=$((problems + 1))
fi

if [ "$status" != 0 ] || [ "$problems" != 0 ]; then
  echo "layers: broken"
  exit 1
fi
echo "layers: kept"
