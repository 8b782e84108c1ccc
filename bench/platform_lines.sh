#!/usr/bin/env bash
# Counts the code lines of the file layer: every line of platform/ that is
# neither blank nor a comment alone, per file, per folder and in all; the
# Linux build compiles platform/linux/ in place of
# platform/posix/without_extras.cpp, the portable build the other way round.
#   bench/platform_lines.sh [FOLDER]    (default: platform)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-platform}
code_lines() { grep -Ev '^[[:space:]]*(//.*)?$' "$1" | wc -l; }
total=0
declare -A per_folder=()
while IFS= read -r file; do
  n=$(code_lines "$file")
  printf '%5d %s\n' "$n" "$file"
  total=$((total + n))
  dir=$(dirname "$file")
  per_folder[$dir]=$(( ${per_folder[$dir]:-0} + n ))
done < <(find "$folder" -name '*.h' -o -name '*.cpp' | sort)
for dir in "${!per_folder[@]}"; do printf '%5d %s/ (folder)\n' "${per_folder[$dir]}" "$dir"; done | sort -k2
printf '%5d in all\n' "$total"
