#!/bin/sh
# Checks that KaTeX (the preview's renderer) renders every formula the Office
# Math reader writes, apart from those listed in known_refusals.txt: combining
# marks KaTeX has no accent for, combining marks alone in normal text, and
# unknown commands kept from TeX. Exits 77 (skipped) without node or when
# KaTeX cannot be installed from the lock file.
#   run.sh FORMULAS_PROGRAM SOURCE_DIR WORK_DIR
set -u
program=$1 source=$2 work=$3
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "skipped: node and npm are needed"
  exit 77
fi
mkdir -p "$work"
if [ ! -f "$work/node_modules/katex/package.json" ] ||
   ! cmp -s "$source/package-lock.json" "$work/package-lock.json"; then
  cp "$source/package.json" "$source/package-lock.json" "$work/"
  if ! (cd "$work" && npm ci --no-audit --no-fund --loglevel=error); then
    echo "skipped: KaTeX could not be installed"
    exit 77
  fi
fi
"$program" > "$work/formulas.txt" || exit 1
cd "$work" && node "$source/check.js" "$work/formulas.txt" "$source/known_refusals.txt"
