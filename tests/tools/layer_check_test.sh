#!/bin/sh
# The layer check on a small tree: it fails, reports exactly the includes
# marked "// bad" there, and passes the same tree once they are gone.
#   layer_check_test.sh CHECK_SCRIPT FIXTURE_DIR
set -eu
check=$1
fixture=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expected=$(cd "$fixture" && grep -rn --include='*.h' --include='*.cpp' '// bad' . | sed 's|^\./||' | cut -d: -f1,2 | sort)
if sh "$check" "$fixture" 2>"$tmp/report" >/dev/null; then
  echo "the check passed a tree with bad includes" >&2
  exit 1
fi
cat "$tmp/report"
actual=$(cut -d: -f1,2 "$tmp/report" | sort)
if [ "$expected" != "$actual" ]; then
  printf 'expected:\n%s\nreported:\n%s\n' "$expected" "$actual" >&2
  exit 1
fi

cp -R "$fixture" "$tmp/clean"
find "$tmp/clean" -type f -exec sed -i '/\/\/ bad/d' {} +
if ! sh "$check" "$tmp/clean"; then
  echo "the check failed the tree without the bad includes" >&2
  exit 1
fi
echo "ok"
