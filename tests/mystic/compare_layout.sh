#!/bin/sh
# Compiles mystic_layout.pas with Free Pascal and compares what it prints
# with the door's own tables (mystic_layout_dump).
#   compare_layout.sh <fpc> <mystic_layout.pas> <mystic_layout_dump> <work dir>
set -eu
fpc=$1 source=$2 dump=$3 work=$4
mkdir -p "$work"
"$fpc" -Mdelphi -FE"$work" -FU"$work" "$source" >"$work/fpc.log" 2>&1 ||
  { cat "$work/fpc.log"; exit 1; }
"$work/mystic_layout" >"$work/pascal.txt"
"$dump" >"$work/door.txt"
diff -u "$work/pascal.txt" "$work/door.txt"
echo "the door's Mystic tables match Free Pascal's layout ($(wc -l <"$work/door.txt") lines)"
