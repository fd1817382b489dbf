#!/usr/bin/env bash
# Prints every include of Src/ and game/ that points up the layers and is not in the
# allowance, and fails when it prints one. Bottom up: platform; core, render, script, gui;
# effects, physics, editor; the front end. The chess engine stands on platform alone.
# check-layers.sh ROOT [ALLOWANCE]   (ALLOWANCE: lines "file folder reason"; # starts a comment)
set -euo pipefail
root=$1
allowance=${2:-$root/tests/layers/allowance.txt}
cd "$root"
git ls-files -- 'Src/*' 'game/*' | awk -v allowance="$allowance" '
function folder(path,   f) {
  for (f in rank) if (index(path, f "/") == 1) return f
  return ""
}
# Folds "a/b/../c" and "./" the way the compiler finds the file.
function normal(path,   n, parts, out, i, k) {
  n = split(path, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0) { k--; continue }
    out[++k] = parts[i]
  }
  path = out[1]
  for (i = 2; i <= k; i++) path = path "/" out[i]
  return path
}
function down(from, to) {
  if (from == to || to == "Src/platform") return 1
  if (from == "game/chess") return 0
  if (to == "game/chess") return 1
  return rank[to] <= rank[from]
}
BEGIN {
  rank["Src/platform"] = 0; rank["Src/core"] = 1; rank["Src/render"] = 2; rank["Src/script"] = 3
  rank["Src/gui"] = 4; rank["Src/effects"] = 5; rank["Src/physics"] = 5; rank["Src/editor"] = 5
  rank["game/frontend"] = 6; rank["game/chess"] = 9
  while ((getline entry < allowance) > 0) {
    split(entry, word, " ")
    if (word[1] != "" && substr(word[1], 1, 1) != "#") allowed[word[1] " " word[2]] = 1
  }
}
{ tracked[$0] = 1; files[++count] = $0 }
END {
  bad = 0
  for (i = 1; i <= count; i++) {
    file = files[i]; from = folder(file); line = 0
    if (from == "") continue
    dir = file; sub(/\/[^\/]*$/, "", dir)
    while ((getline text < file) > 0) {
      line++
      if (text !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
      include = text; sub(/^[^"<]*["<]/, "", include); sub(/[">].*$/, "", include)
      to = ""
      # The compiler looks beside the file for a quoted name only.
      near = text ~ /include[ \t]*"/ ? normal(dir "/" include) " " : ""
      n = split(near "Src/" include " game/" include, candidate, " ")
      for (c = 1; c <= n && to == ""; c++) if (normal(candidate[c]) in tracked) to = folder(normal(candidate[c]))
      if (to == "" || down(from, to) || (file " " to) in allowed) continue
      printf "%s:%d: %s   (%s -> %s)\n", file, line, text, from, to
      bad = 1
    }
    close(file)
  }
  exit bad
}'
