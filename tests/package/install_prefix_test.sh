#!/usr/bin/env bash
# `cmake --install` into a folder of one's own: the layout (programs in bin, versioned
# libraries in lib, no test or benchmark programs), then the tree moved elsewhere and used
# from there: the libraries are found relative to the programs, kadenz registers the control
# beside it by default, and pagina-designer registers libPagina from ../lib and takes a
# screenshot. Registries are files of this test's own. Usage:
#   install_prefix_test.sh BINARY_DIR
set -uo pipefail

binary_dir=$(cd "${1:?binary dir}" && pwd)
work=$(mktemp -d /tmp/install-prefix-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

if ! cmake --install "$binary_dir" --prefix "$work/first" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1
fi
p="$work/first"
for prog in pagina pagina-designer pagina-sample comhost kadenz zfmm-sim updater upgrade-publish zhangtai; do
  [ -x "$p/bin/$prog" ] || fail "bin/$prog is not installed"
done
extra=$(ls "$p/bin" | grep -v -x -e pagina -e pagina-designer -e pagina-sample -e comhost -e kadenz \
  -e zfmm-sim -e updater -e upgrade-publish -e zhangtai)
[ -z "$extra" ] || fail "programs that do not ship are installed: $extra"
for lib in libts_com libts_comqt libPagina libKadenz; do
  soname=$(readelf -d "$p/lib/$lib.so.0" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "$lib.so.0" ] || fail "lib/$lib.so.0 has SONAME '$soname'"
done
for f in "$p"/bin/* "$p"/lib/*.so.0; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$runpath" in ''|'$ORIGIN'*) ;; *) fail "$f has RUNPATH $runpath (a build folder?)";; esac
done
# The manual pages in each language, as `man -L` finds them.
for prog in pagina kadenz comhost zfmm-sim; do
  for language in en zh_CN zh_TW; do
    [ "$language" = en ] && dir="$p/share/man/man1" || dir="$p/share/man/$language/man1"
    [ -f "$dir/$prog.1.gz" ] || fail "the $language manual page of $prog is not installed"
  done
done
if command -v man >/dev/null; then
  name=$(MANPATH="$p/share/man" LC_ALL=C.UTF-8 MANWIDTH=80 man -L zh_TW pagina 2>/dev/null | grep -m1 -E '^(NAME|名称|名稱)')
  [ "$name" = "名稱" ] || fail "man -L zh_TW pagina does not show the Traditional Chinese page ($name)"
fi
[ -f "$p/share/fontconfig/conf.avail/60-tessaro-font-aliases.conf" ] &&
  [ -f "$p/etc/fonts/conf.d/60-tessaro-font-aliases.conf" ] || fail "font aliases or their link missing"
for f in share/applications/pagina-designer.desktop share/doc/tessaro-updater/examples/tessaro-updater.desktop \
         share/icons/hicolor/scalable/apps/pagina-designer.svg include/tessaro/platform/com/com.h \
         share/applications/zhangtai.desktop share/zhangtai/Template/cheque.tpl \
         lib/cmake/Tessaro/TessaroConfig.cmake lib/pkgconfig/tessaro-com.pc; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done
[ "$failures" -eq 0 ] && ok "layout of the installed tree"

# The tree moved: nothing may point back at the build folder or the first place.
mv "$work/first" "$work/moved"
p="$work/moved"
home="$work/home"; mkdir -p "$home/run"; chmod 700 "$home/run"
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" LC_ALL=C.UTF-8 \
    COM_REGISTRY_FILE="$home/registry.json" COM_SYSTEM_REGISTRY_FILE="$home/system-registry.json" \
    QT_QPA_PLATFORM=offscreen "$@"
}
if run "$p/bin/kadenz" register >"$work/kadenz.log" 2>&1 &&
   grep -q "\"$p/lib/libKadenz.so.0" "$home/registry.json"; then
  ok "kadenz registered the moved tree's control by default"
else
  cat "$work/kadenz.log"; fail "kadenz register from the moved tree"
fi
run "$p/bin/pagina-sample" -o "$work/sample.tpl" >/dev/null 2>&1 || fail "pagina-sample from the moved tree"
if run "$p/bin/pagina-designer" "$work/sample.tpl" --screenshot "$work/shot.png" >"$work/designer.log" 2>&1 &&
   [ -s "$work/shot.png" ] && grep -q "\"$p/lib/libPagina.so.0" "$home/registry.json"; then
  ok "pagina-designer registered ../lib/libPagina.so and took a screenshot"
else
  cat "$work/designer.log"; fail "pagina-designer from the moved tree"
fi
# The desk makes an installation folder from the moved tree: the shipped templates are found
# relative to the program, and the folder's updater reads the desk's version.
folder="$work/desk-folder"
if run "$p/bin/zhangtai" --make-installation "$folder" >"$work/folder.log" 2>&1 &&
   cmp -s "$folder/Template/cheque.tpl" "$p/share/zhangtai/Template/cheque.tpl" &&
   [ "$(run sh -c "cd '$folder' && ./updater --installed" 2>&1)" = \
     "$(run "$p/bin/zhangtai" --version | awk '{print $NF}')" ]; then
  ok "zhangtai --make-installation from the moved tree"
else
  cat "$work/folder.log"; fail "zhangtai --make-installation from the moved tree"
fi
[ -e "$home/system-registry.json" ] && fail "the system registry was written"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
