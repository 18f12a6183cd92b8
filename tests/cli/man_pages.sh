#!/bin/sh
# Every program's manual page exists and renders without a warning from man/groff, with its
# NAME section (名称 or 名稱 in the Chinese pages).
# Usage: man_pages.sh DOCS_MAN_DIR PROGRAM...
dir=$1
shift
command -v man >/dev/null 2>&1 || { echo "man is not installed"; exit 77; }
status=0
for program in "$@"; do
  page="$dir/$program.1"
  if [ ! -f "$page" ]; then
    echo "missing: $page"
    status=1
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -Eq "^(NAME|名称|名稱)"; then
    echo "$page: no NAME section rendered"
    status=1
  fi
done
exit $status
