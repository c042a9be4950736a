#!/bin/sh
# Fails on an #include that runs up the layers of the product:
#   app (2)  ->  ui, config, library, sensors (1)  ->  media, res (0)
# A file in a layer folder may include its own rank or lower, always by the
# folder from the tree root ("media/AviExtractor.h"); it may not include
# tools/, tests/, bench/ or fuzz/, which in turn may include anything.
#   tools/check-layers.sh [ROOT]   (default: the tree this script is in)
# Prints one line per offending include on standard error; exit 1 if any.
set -eu
root=${1:-"$(dirname "$0")/.."}
cd "$root"
layers="app ui config library sensors media res"
set --
for dir in $layers; do
  [ -d "$dir" ] && set -- "$@" "$dir"
done
[ $# -gt 0 ] || { echo "check-layers: no layer folder under $root" >&2; exit 2; }

status=0
find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
  -o -name '*.cpp' \) -print0 | sort -z | xargs -0 -r awk '
BEGIN {
  rank["app"] = 2
  rank["ui"] = 1; rank["config"] = 1; rank["library"] = 1; rank["sensors"] = 1
  rank["media"] = 0; rank["res"] = 0
  bad = 0
}
FNR == 1 { from = substr(FILENAME, 1, index(FILENAME, "/") - 1) }
/^[ \t]*#[ \t]*include[ \t]*"/ {
  match($0, /"[^"]*"/)
  name = substr($0, RSTART + 1, RLENGTH - 2)
  slash = index(name, "/")
  to = slash ? substr(name, 1, slash - 1) : ""
  if (to == "")
    why = "names no folder from the tree root"
  else if (!(to in rank))
    why = from " may not include " to "/"
  else if (rank[to] > rank[from])
    why = from " (rank " rank[from] ") may not include " to " (rank " rank[to] ")"
  else
    next
  printf "%s:%d: #include \"%s\": %s\n", FILENAME, FNR, name, why > "/dev/stderr"
  bad = 1
}
END { exit bad }' || status=1
exit $status
