#!/bin/sh
# make uninstall: removes every file the last make install wrote, as the
# build folder's install_manifest.txt (the file named) lists them, under
# DESTDIR when set, then the documentation folders it made, once empty.
set -eu
manifest=${1:?usage: uninstall.sh BUILD_DIR/install_manifest.txt}
root=${DESTDIR:-}
if [ ! -f "$manifest" ]; then
  echo "$manifest not found: it is written by make install (with the same BUILD)" >&2
  exit 1
fi

# The manifest's last line has no line end; read it too.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$root$file" ] || [ -L "$root$file" ]; then
    rm -f -- "$root$file"
    echo "removed $root$file"
  fi
  dir=$(dirname -- "$file")
  while case $dir in */doc/lookabout | */doc/lookabout/*) true ;; *) false ;; esac &&
      rmdir -- "$root$dir" 2>/dev/null; do
    dir=$(dirname -- "$dir")
  done
done < "$manifest"
