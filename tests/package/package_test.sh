#!/usr/bin/env bash
# What ships, tested as installed: builds the Debian packages with CPack, installs them on this
# machine with dpkg, then uses only installed files (/usr/bin, /usr/lib, the system COM
# registry) to print the sample cheque to the CUPS PDF queue, compute a payment password with
# kadenz against zfmm-sim, drive PrintedFormX through comhost, take a pagina-designer
# screenshot, upgrade an installation with the updater on Xvfb and build a host against the
# dev package (find_package and pkg-config), start the installed desk (it makes its database)
# and make an installation folder with it whose updater reads the desk's version. Finally purges the packages and checks that nothing of theirs is left.
#
# Needs root (it installs into /usr); exits 77 (skipped) otherwise. Usage:
#   package_test.sh BINARY_DIR SOURCE_DIR
set -uo pipefail

binary_dir=$(cd "${1:?binary dir}" && pwd)
source_dir=$(cd "${2:?source dir}" && pwd)
packages=(zhangtai pagina kadenz tessaro-updater tessaro-dev tessaro-com)  # dependents first
registry=/var/lib/tessaro/com/registry.json
font_link=/etc/fonts/conf.d/60-tessaro-font-aliases.conf
spool="${TS_CUPS_PDF_DIR:-/var/spool/tessaro-pdf}"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the package test installs into /usr with dpkg and must run as root"
  exit 77
fi
for tool in dpkg cpack pkg-config pdfinfo pdftoppm python3 setpriv; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup-deps)"; exit 77; }
done
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    echo "SKIPPED: $p is already installed on this machine; the test would remove it"
    exit 77
  fi
done

work=$(mktemp -d /tmp/package-test.XXXXXX)
chmod 755 "$work"
failures=0
sim_pid=""
desk_pid=""
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
# shellcheck source=admin_checks.sh
. "$source_dir/tests/package/admin_checks.sh"

# Files this test replaces for its run and puts back afterwards: the fontconfig drop-in that
# scripts/services installs (the package ships a conffile at the same place) and a system
# registry that was there before.
saved="$work/saved"; mkdir -p "$saved"
[ -e "$font_link" ] && cp -a "$font_link" "$saved/font-link"
[ -e "$registry" ] && cp -a "$registry" "$saved/registry.json"

purge() { dpkg --purge "${packages[@]}" >"$work/purge.log" 2>&1; }
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  if [ -n "$desk_pid" ]; then kill "$desk_pid" 2>/dev/null; wait "$desk_pid" 2>/dev/null; fi
  for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -qv 'not-installed'; then
      purge; break
    fi
  done
  if [ -e "$saved/font-link" ] && [ ! -e "$font_link" ]; then cp -a "$saved/font-link" "$font_link"; fi
  if [ -e "$saved/registry.json" ] && [ ! -e "$registry" ]; then
    mkdir -p "${registry%/*}" && cp -a "$saved/registry.json" "$registry"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --- build and install ---------------------------------------------------------------------
rm -f "$binary_dir"/packages/*.deb
if ! (cd "$binary_dir" && cpack --config CPackConfig.cmake) >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1
fi
debs=("$binary_dir"/packages/*.deb)
echo "built: ${debs[*]##*/}"
[ ${#debs[@]} -eq ${#packages[@]} ] || fail "expected ${#packages[@]} packages, got ${#debs[@]}"
# Debian's checks: warnings are reported, errors fail.
if command -v lintian >/dev/null; then
  if lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1; then
    ok "lintian: no errors ($(grep -c '^W: ' "$work/lintian.log") warnings)"
  else
    grep '^E: ' "$work/lintian.log"; fail "lintian reports errors"
  fi
else
  echo "note: lintian is not installed (scripts/setup-deps); the packages are not checked"
fi
check_font_conffile_asks
if ! dpkg -i "${debs[@]}" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: dpkg -i"; exit 1
fi
ok "dpkg -i installed ${packages[*]}"
for p in "${packages[@]}"; do dpkg -L "$p" >>"$work/files"; done

# Everything below runs the installed programs only: a clean environment whose user registry
# is empty, so classes come from the system registry.
home="$work/home"; mkdir -p "$home/config/tessaro" "$home/run"; chmod 700 "$home/run"
# The run's and the test's marks (TS_TEST_RUN, TS_TEST_NAME) are kept, so that a process
# that outlives the test is named with it (scripts/no-leftovers).
clean_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config"
  XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 LC_ALL=C.UTF-8
  COM_REGISTRY_FILE="$home/user-registry.json" QT_QPA_PLATFORM=offscreen
  ${TS_TEST_RUN:+TS_TEST_RUN="$TS_TEST_RUN"} ${TS_TEST_NAME:+TS_TEST_NAME="$TS_TEST_NAME"})
run() { "${clean_env[@]}" "$@"; }

# --- layout ---------------------------------------------------------------------------------
for prog in pagina pagina-designer pagina-sample comhost kadenz zfmm-sim updater upgrade-publish zhangtai; do
  [ -x "/usr/bin/$prog" ] || fail "/usr/bin/$prog is not installed"
done
for lib in libts_com.so.0 libts_comqt.so.0 libPagina.so.0 libKadenz.so.0; do
  soname=$(readelf -d "/usr/lib/$lib" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "$lib" ] || fail "/usr/lib/$lib has SONAME '$soname'"
done
for f in /usr/bin/pagina /usr/bin/comhost /usr/bin/kadenz /usr/bin/zhangtai /usr/lib/libPagina.so.0; do
  if run ldd "$f" | grep -q 'not found'; then fail "$f has unresolved libraries"; fi
  path=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$path" in ''|'$ORIGIN'*) ;; *) fail "$f has RUNPATH $path";; esac
done
cmp -s "$font_link" /usr/share/fontconfig/conf.avail/60-tessaro-font-aliases.conf ||
  fail "$font_link is not the installed font aliases"
check_admin_files
check_udev_rule
for doc in zhangtai pagina kadenz tessaro-updater tessaro-dev tessaro-com; do
  grep -q '^License: Apache-2.0' "/usr/share/doc/$doc/copyright" || fail "/usr/share/doc/$doc/copyright"
done
grep -q '^Name\[zh_CN\]=' /usr/share/applications/pagina-designer.desktop || fail "pagina-designer.desktop"
grep -q '^Name\[zh_CN\]=票据打印台' /usr/share/applications/zhangtai.desktop &&
  grep -q '^Exec=zhangtai' /usr/share/applications/zhangtai.desktop || fail "zhangtai.desktop"
for f in /usr/share/icons/hicolor/scalable/apps/zhangtai.svg /usr/share/man/man1/zhangtai.1.gz \
         /usr/share/man/zh_CN/man1/zhangtai.1.gz /usr/share/zhangtai/Template/cheque.tpl \
         /usr/share/zhangtai/Template/cheque.bill /usr/share/doc/zhangtai/desk-installation.md; do
  [ -s "$f" ] || fail "$f is not installed"
done
# The updater has no menu entry (it works only inside an installation): an example only.
[ ! -e /usr/share/applications/tessaro-updater.desktop ] || fail "a menu entry for /usr/bin/updater"
grep -q '^Name\[zh_TW\]=' /usr/share/doc/tessaro-updater/examples/tessaro-updater.desktop ||
  fail "the example tessaro-updater.desktop"

# --- the system registry --------------------------------------------------------------------
for progid in Pagina.PrintedFormX KADENZ.KadenzCtrl.1; do
  grep -q "\"$progid\"" "$registry" 2>/dev/null || fail "$progid is not in $registry"
done
grep -q '"/usr/lib/libPagina.so' "$registry" && grep -q '"/usr/lib/libKadenz.so' "$registry" ||
  fail "the registry does not name the installed libraries"
[ -e "$home/user-registry.json" ] && fail "a user registry was written"
ok "controls registered in $registry"

# --- pagina: the sample cheque printed to the CUPS PDF queue --------------------------------
tpl="$work/sample.tpl"
run pagina-sample -o "$tpl" >"$work/sample.log" 2>&1 || { cat "$work/sample.log"; fail "pagina-sample"; }
# The shared MIME database (refreshed by its dpkg trigger) knows template files.
if command -v gio >/dev/null && [ -d /usr/share/mime ]; then
  type=$(run gio info -a standard::content-type "$tpl" 2>/dev/null | sed -n 's/.*content-type: //p')
  [ "$type" = application/x-pagina-template ] && ok "template files are $type" ||
    fail "a template file's MIME type is '$type'"
fi
check_template_mime_magic
# Prints one copy to the PDF queue with `pagina print ARGS` and names the PDF cups-pdf writes
# for it (empty when none comes within 60 s).
cups_print() {
  local before pdf="" f
  before=$(ls "$spool"/*.pdf 2>/dev/null | sort)
  run pagina print "$tpl" "$@" --printer PDF >"$work/print.log" 2>&1 || { cat "$work/print.log" >&2; return; }
  for _ in $(seq 600); do
    for f in "$spool"/*.pdf; do
      [ -e "$f" ] || continue
      grep -qxF "$f" <<<"$before" && continue
      tail -c 16 "$f" | grep -q '%%EOF' && { echo "$f"; return; }
    done
    sleep 0.1
  done
}
# cups-pdf re-encodes the fonts, so the value is checked on the page's pixels: the cheque with
# a payee differs from the same cheque without one.
if lpstat -p PDF >/dev/null 2>&1 && [ -d "$spool" ]; then
  filled=$(cups_print --set payee=安装测试公司)
  blank=$(cups_print)
  if [ -z "$filled" ] || [ -z "$blank" ]; then
    fail "pagina print --printer PDF gave no PDF from the queue within 60 s"
  elif [ "$(pdfinfo "$filled" | sed -n 's/^Pages: *//p')" != 1 ]; then
    fail "the queue's PDF $filled is not one page"
  else
    pdftoppm -r 50 -gray -singlefile "$filled" "$work/filled" 2>/dev/null
    pdftoppm -r 50 -gray -singlefile "$blank" "$work/blank" 2>/dev/null
    if [ -s "$work/filled.pgm" ] && ! cmp -s "$work/filled.pgm" "$work/blank.pgm"; then
      ok "sample cheque printed through CUPS (the payee shows on the page)"
    else
      fail "the cheque printed through CUPS does not show the payee"
    fi
  fi
  rm -f "$filled" "$blank"
else
  fail "no CUPS queue PDF (scripts/services start)"
fi

# --- kadenz against zfmm-sim ----------------------------------------------------------------
link="$work/ttyZFMM"
# Started as one process, so that $! is the simulator itself (a function run in the
# background would be a subshell of its own), and ended by the kernel when this script dies
# in a way no trap sees (ctest's timeout sends SIGKILL).
"${clean_env[@]}" setpriv --pdeathsig TERM zfmm-sim --link "$link" >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
echo "COM3 = $link" >"$home/config/tessaro/ports.conf"
# The device's password: the first 10 bytes of SHA-256 over the 48-byte request block
# (docs/device-frame.md), computed here from the block layout.
expected=$(python3 - <<'EOF'
import hashlib
def pack(text, width):
    text = text.rjust(width, "0")[:width]
    return bytes(((ord(text[i]) - 48) * 16 + (ord(text[i + 1]) - 48)) % 256 for i in range(0, width, 2))
block = bytes(15) + pack("1234567890", 32) + b"1" + pack("20121003", 8) + pack("00001234", 8) + pack("150000", 16)
assert len(block) == 48
print(hashlib.sha256(block).digest()[:10].hex().upper())
EOF
)
got=$(run kadenz --port 3 calc 1234567890 1 20121003 00001234 150000 2>"$work/kadenz.err")
if [ "${got^^}" = "$expected" ]; then
  ok "kadenz computed the password $got through the installed control"
else
  cat "$work/kadenz.err"; fail "kadenz calc gave '$got', expected $expected"
fi
kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=""

# --- PrintedFormX through comhost -----------------------------------------------------------
printf '%s\n' "LoadTemplate \"$tpl\" \"\"" 'SetValue "payee" "包装测试"' 'SelectArea "payee"' \
  'SelectedArea' 'AreaList' >"$work/script"
out=$(run comhost run Pagina.PrintedFormX "$work/script" 2>&1)
if [ "$(grep -c '"hr":0,' <<<"$out")" -eq 5 ] && grep -q '"Value":"包装测试"' <<<"$out" &&
   grep -q '"member":"AreaList".*payee|收款人' <<<"$out"; then
  ok "comhost drove PrintedFormX (loaded the sample, set, selected and read back an area)"
else
  echo "$out"; fail "comhost run Pagina.PrintedFormX"
fi

# --- pagina-designer screenshot -------------------------------------------------------------
shot="$work/designer.png"
if run pagina-designer "$tpl" --screenshot "$shot" >"$work/designer.log" 2>&1 &&
   [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
  ok "pagina-designer --screenshot wrote a PNG"
else
  cat "$work/designer.log"; fail "pagina-designer --screenshot"
fi

# --- updater ----------------------------------------------------------------------------------
for option in --help --version; do
  if run timeout 30 updater "$option" >"$work/updater.out" 2>&1; then
    ok "updater $option"
  else
    fail "updater $option exited $? ($(head -c 200 "$work/updater.out"))"
  fi
done
run upgrade-publish --help >/dev/null 2>&1 && ok "upgrade-publish --help" ||
  fail "upgrade-publish --help exited non-zero"
# The installed updater as the user meets it (the end-to-end test with its programs taken from
# /usr/bin): copied into an installation folder, a release published with the installed
# upgrade-publish and served by nginx, the upgrade clicked through on Xvfb; and a download
# broken off on its way from nginx and resumed.
e2e_tests='UpgradeAsAUser.ClickingThroughInstallsTheReleaseAndKeepsTheUsersData'
e2e_tests+=':NetworkFaults.ADropOnTheWayFromNginxIsResumedByNginx'
if run TS_PROGRAM_DIR=/usr/bin TS_BINARY_DIR="$binary_dir" timeout 300 \
     "$binary_dir/tests/updaterfinish_e2e_test" --gtest_filter="$e2e_tests" >"$work/updater-e2e.log" 2>&1 &&
   grep -q '^\[  PASSED  \] 2 tests' "$work/updater-e2e.log"; then
  ok "/usr/bin/updater upgraded an installation from nginx and resumed a broken download"
else
  tail -40 "$work/updater-e2e.log"; fail "/usr/bin/updater end to end"
fi

# --- a host built against the dev package -------------------------------------------------
mkdir -p "$work/host"
cp "$source_dir/tests/package/host/host.cpp" "$source_dir/tests/package/host/CMakeLists.txt" "$work/host/"
if run cmake -S "$work/host" -B "$work/host/build" -DCMAKE_BUILD_TYPE=Release >"$work/host.log" 2>&1 &&
   run cmake --build "$work/host/build" >>"$work/host.log" 2>&1 &&
   run "$work/host/build/host" "$tpl" >"$work/host.out" 2>&1 && grep -q '^areas: .*payee|收款人' "$work/host.out"; then
  ok "host built with find_package(Tessaro): $(tr '\n' ' ' <"$work/host.out")"
else
  cat "$work/host.log" "$work/host.out" 2>/dev/null; fail "host built with find_package(Tessaro)"
fi
if run sh -c "g++ -o '$work/host-pc' '$work/host/host.cpp' \$(pkg-config --cflags --libs tessaro-com)" \
     >"$work/host-pc.log" 2>&1 && run "$work/host-pc" "$tpl" >"$work/host-pc.out" 2>&1 &&
   grep -q '^areas: .*payee|收款人' "$work/host-pc.out"; then
  ok "host built with pkg-config tessaro-com"
else
  cat "$work/host-pc.log" "$work/host-pc.out" 2>/dev/null; fail "host built with pkg-config tessaro-com"
fi

# --- the desk, run from /usr -----------------------------------------------------------------
# The installed desk started as a user starts it from the menu: on its first start it makes the
# user's database (with the administrator account and the sample cheque as a bill type) and
# copies the shipped templates, then waits at the sign-in; a second start brings it forward.
desk_home="$home/.local/share/zhangtai"
"${clean_env[@]}" setpriv --pdeathsig TERM zhangtai >"$work/desk.log" 2>&1 &
desk_pid=$!
for _ in $(seq 300); do [ -s "$desk_home/data/tessaro.mdb" ] && [ -e "$home/run/zhangtai-desk" ] && break; sleep 0.1; done
tables=$(sqlite3 "file:$desk_home/data/tessaro.mdb?mode=ro" \
  "SELECT (SELECT COUNT(*) FROM Operators WHERE Log_Name='admin' AND Permission=1) || ' ' ||
          (SELECT COUNT(*) FROM BillPrintType WHERE Template_File='cheque.tpl')" 2>&1)
if [ "$tables" = "1 1" ] && cmp -s "$desk_home/Template/cheque.tpl" /usr/share/zhangtai/Template/cheque.tpl &&
   [ -s "$desk_home/data/ticketkey.mdw" ] && kill -0 "$desk_pid" 2>/dev/null; then
  ok "/usr/bin/zhangtai started and made its database in $desk_home"
else
  cat "$work/desk.log"; fail "/usr/bin/zhangtai: database '$tables' in $desk_home"
fi
if run timeout 30 zhangtai >"$work/desk2.log" 2>&1 && sleep 0.5 && grep -q 'brought forward' "$work/desk.log"; then
  ok "a second zhangtai brought the first forward"
else
  cat "$work/desk2.log" "$work/desk.log"; fail "a second zhangtai"
fi
kill "$desk_pid" 2>/dev/null; wait "$desk_pid" 2>/dev/null; desk_pid=""
# An installation folder for the updater, made by the installed desk: the folder's updater
# reads the version of the desk's copy TessaroProj.exe.
folder="$work/desk-folder"
desk_version=$(run zhangtai --version | awk '{print $NF}')
if run zhangtai --make-installation "$folder" >"$work/make-folder.log" 2>&1 &&
   [ "$(run sh -c "cd '$folder' && ./updater --installed" 2>&1)" = "$desk_version" ] &&
   [ -s "$folder/data/tessaro.mdb" ] && [ -s "$folder/Template/UpdateTemplate.lw" ] &&
   [ -s "$folder/sysconfig.ini" ] && cmp -s "$folder/updater" /usr/bin/updater; then
  ok "zhangtai --make-installation: the folder's updater reads the desk's version $desk_version"
else
  cat "$work/make-folder.log"; ls -lR "$folder"; fail "zhangtai --make-installation"
fi

# --- users' registrations across an upgrade of the controls ------------------------------
check_upgrade_keeps_registrations

# --- purge: nothing of the packages is left -------------------------------------------------
if ! purge; then cat "$work/purge.log"; fail "dpkg --purge"; fi
left=0
while read -r f; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  [ -d "$f" ] && [ ! -L "$f" ] && dpkg -S "$f" >/dev/null 2>&1 && continue   # shared folder
  [ -d "$f" ] && [ ! -L "$f" ] && [ -n "$(ls -A "$f")" ] && continue          # others' files in it
  echo "left behind: $f"; left=$((left + 1))
done < <(sort -u "$work/files")
[ "$left" -eq 0 ] && ok "no installed file is left" || fail "$left installed paths are left"
if [ -e "$registry" ] && grep -q 'Pagina.PrintedFormX\|KADENZ.Kadenz\|libPagina\|libKadenz' "$registry"; then
  fail "$registry still holds the controls"
else
  ok "no registry entry is left"
fi
if [ ! -e "$saved/registry.json" ] && [ -e "$registry" ]; then fail "$registry was left behind"; fi
check_purged_admin_files

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
