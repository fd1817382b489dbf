#!/usr/bin/env bash
# Lays the hand-written game data out where the game runs: install-data.sh <data dir> <run dir>.
# What the game only reads is refreshed at every start, so a newer data/ reaches the game. What it
# writes back stays the player's: Config.ini only gains the keys a newer data/Config.ini ships,
# and saved games and editor maps are copied only where the run directory has none. The folder
# the map editor saves into is there from the first start.
set -euo pipefail
data=$(cd "$1" && pwd)
mkdir -p "$2"
run=$(cd "$2" && pwd)

# Appends to <run copy> every key of <shipped> that it lacks, at the end of the key's section
# (a new section at the end of the file); sections and keys compare as the game's reader does:
# trimmed and in any case. Everything already there is left exactly as it is.
merge_ini() {
  local shipped=$1 copy=$2
  # A name of this run's own, beside the copy so that the rename replaces it in one step.
  merged=$(mktemp "$copy.XXXXXX")
  awk -v copy="$copy" '
    function trim(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    # Sets kind ("section", "entry" or "other") and name.
    function parse(line,   t, at) {
      t = trim(line); kind = "other"
      if (t == "" || substr(t, 1, 1) == ";") return
      if (substr(t, 1, 1) == "[") {
        at = index(t, "]")
        name = tolower(trim(at ? substr(t, 2, at - 2) : substr(t, 2))); kind = "section"; return
      }
      at = index(t, "=")
      name = tolower(trim(at ? substr(t, 1, at - 1) : t))
      if (name != "") kind = "entry"
    }
    FILENAME == copy {
      lines[++count] = $0
      parse($0)
      if (kind == "section") {
        section = name
        if (!(name in last)) last[name] = count
        inFirst = last[name] == count
      } else if (kind == "entry" && section != "") {
        have[section SUBSEP name] = 1
        if (inFirst) last[section] = count
      }
      next
    }
    {
      parse($0)
      if (kind == "section") {
        section = name; header[name] = trim($0)
        if (!(name in last) && !(name in added)) { order[++sections] = name; added[name] = "" }
      } else if (kind == "entry" && section != "" && !have[section SUBSEP name]) {
        have[section SUBSEP name] = 1
        added[section] = added[section] trim($0) "\n"
      }
    }
    END {
      for (i = 1; i <= count; ++i) {
        print lines[i]
        for (s in last) if (last[s] == i) printf "%s", added[s]
      }
      for (i = 1; i <= sections; ++i) if (added[order[i]] != "") printf "%s\n%s", header[order[i]], added[order[i]]
    }' "$copy" "$shipped" >"$merged"
  chmod --reference="$copy" "$merged"
  mv "$merged" "$copy"
}

# Two starts at once take turns: the second merges into what the first wrote, never into a
# copy the first is replacing.
exec 9>"$run/.install-data.lock"
flock 9
merged=""
trap '[[ -z "$merged" ]] || rm -f "$merged"' EXIT

cd "$data"
# A few processes for the whole copy, not a few a file: the game waits on this at every start.
find . -type d -print0 | (cd "$run" && xargs -0 mkdir -p)
find . -type f ! -path ./Config.ini ! -path "./Saved Games/*" ! -path "./EditorMaps/*" -print0 |
  xargs -0 -r cp --parents -t "$run"
for folder in "Saved Games" EditorMaps; do
  [[ -d "$folder" ]] || continue
  find "$folder" -type f -print0 | while IFS= read -r -d '' file; do
    [[ -e "$run/$file" ]] || cp "$file" "$run/$file"
  done
done
if [[ -f Config.ini ]]; then
  if [[ -e "$run/Config.ini" ]]; then merge_ini Config.ini "$run/Config.ini"; else cp Config.ini "$run/Config.ini"; fi
fi
mkdir -p "$run/EditorMaps"
