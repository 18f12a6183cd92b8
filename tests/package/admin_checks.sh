# What an administrator meets around the packages, sourced by package_test.sh and run from it
# with its variables (work, home, binary_dir, debs, registry, font_link, tpl, sim_pid) and
# helpers (run, ok, fail): the font aliases as a conffile dpkg asks about, the port map and
# the dialout note, the udev rule for payment-password devices, the MIME type of templates by
# their content, users' registrations across an upgrade of the controls, and what purge
# leaves.

font_aliases=/usr/share/fontconfig/conf.avail/60-tessaro-font-aliases.conf
etc_tessaro_before=$([ -e /etc/tessaro ] && echo yes)
udev_rule=/usr/lib/udev/rules.d/70-tessaro-zfmm.rules

# Before the packages are installed: an administrator's own file where the font aliases go.
# dpkg must ask before replacing it (with no answer it stops), keep it when told to, and put
# the package's version beside it. The rest of the test runs with the package's version.
check_font_conffile_asks() {
  local deb admin="$work/admin-fonts.conf"
  deb=$(ls "$binary_dir"/packages/tessaro-com_*.deb)
  printf '<?xml version="1.0"?>\n<!-- the administrator'"'"'s own aliases -->\n<fontconfig/>\n' >"$admin"
  cp "$admin" "$font_link"
  if dpkg -i "$deb" </dev/null >"$work/font-ask.log" 2>&1; then
    fail "dpkg installed tessaro-com over an administrator's $font_link without asking"
  elif grep -q 'conffile prompt' "$work/font-ask.log" && cmp -s "$admin" "$font_link"; then
    ok "dpkg asks before replacing an administrator's $font_link (and keeps it meanwhile)"
  else
    cat "$work/font-ask.log"; fail "dpkg -i tessaro-com over an administrator's $font_link"
  fi
  if dpkg --configure --force-confold tessaro-com >>"$work/font-ask.log" 2>&1 &&
     cmp -s "$admin" "$font_link" && cmp -s "$font_aliases" "$font_link.dpkg-dist"; then
    ok "told to keep it, dpkg keeps the administrator's file and puts the aliases beside it"
  else
    cat "$work/font-ask.log"; fail "dpkg --configure --force-confold tessaro-com"
  fi
  [ -e "$font_link.dpkg-dist" ] && mv "$font_link.dpkg-dist" "$font_link"
}

# After the installation: the port map and the font aliases as conffiles, the dialout note.
check_admin_files() {
  local conffiles
  conffiles=$(dpkg-query -W -f='${Conffiles}\n' kadenz tessaro-com)
  for f in /etc/tessaro/ports.conf "$font_link"; do
    grep -q "^ $f [0-9a-f]\{32\}$" <<<"$conffiles" || fail "$f is not a conffile"
  done
  if [ -f /etc/tessaro/ports.conf ] && ! grep -qv '^\(#.*\)\?$' /etc/tessaro/ports.conf &&
     grep -q '^#COM1 = /dev/tessaro-zfmm0$' /etc/tessaro/ports.conf; then
    ok "/etc/tessaro/ports.conf is a conffile of comments with an example entry"
  else
    fail "/etc/tessaro/ports.conf is missing or holds entries"
  fi
  if [ "$(grep -c '^kadenz: .*group dialout' "$work/install.log")" -eq 1 ]; then
    ok "installing kadenz says: $(grep '^kadenz: .*group dialout' "$work/install.log")"
  else
    cat "$work/install.log"; fail "installing kadenz gave no dialout note"
  fi
}

# The udev rule, as udev reads it: `udevadm test` on a serial port of this machine with the
# administrator's marks (a rule that sorts before ours, in /run/udev/rules.d) set as the rule's
# comment describes. udevadm test applies what it finds: the links it makes are removed here.
check_udev_rule() {
  local dev marks=/run/udev/rules.d/69-tessaro-zfmm-test.rules out="$work/udev.out" name expected
  [ -f "$udev_rule" ] || { fail "$udev_rule is not installed"; return; }
  if ! command -v udevadm >/dev/null; then
    echo "note: udevadm is not installed (scripts/setup-deps); the udev rule is not checked"
    return
  fi
  dev=$(ls -d /sys/class/tty/ttyS0 /sys/class/tty/ttyUSB* 2>/dev/null | head -1)
  if [ -z "$dev" ]; then
    udevadm test --action=add /sys/class/tty/console >"$out" 2>&1
    if grep -q "$udev_rule:[0-9]* .*\(nvalid\|rror\)" "$out"; then
      grep "$udev_rule" "$out"; fail "udevadm finds errors in $udev_rule"
    else
      ok "udevadm reads $udev_rule without errors (no serial port here to try it on)"
    fi
    return
  fi
  name=${dev##*/}
  mkdir -p /run/udev/rules.d
  # mark | the link expected ("" for none); ttyS ports are no USB-serial adapters.
  while IFS='|' read -r mark expected; do
    printf 'SUBSYSTEM=="tty", KERNEL=="%s", %s\n' "$name" "$mark" >"$marks"
    [ -z "$mark" ] && : >"$marks"
    udevadm test --action=add "$dev" >"$out" 2>&1
    rm -f "$marks" /dev/tessaro-zfmm* /dev/tessaro-desk
    if grep -q "$udev_rule:[0-9]* .*\(nvalid\|rror\)" "$out"; then
      grep "$udev_rule" "$out"; fail "udevadm finds errors in $udev_rule"
    elif [ -n "$expected" ] && grep -q "$udev_rule:[0-9]* LINK '$expected'" "$out" &&
         grep -q "$udev_rule:[0-9]* GROUP $(getent group dialout | cut -d: -f3)\$" "$out"; then
      ok "udev rule: ${mark:-no mark} gives /dev/$expected in the group dialout"
    elif [ -z "$expected" ] && ! grep -q "$udev_rule:[0-9]* \(LINK\|GROUP\)" "$out"; then
      ok "udev rule: ${mark:-no mark} gives $name no name (it is no USB-serial adapter)"
    else
      grep "$udev_rule\|DEVLINKS" "$out"; fail "udev rule with '${mark}': expected '${expected}'"
    fi
  done <<EOF
ENV{TESSARO_ZFMM}="1"|tessaro-zfmm${name//[!0-9]/}
ENV{TESSARO_ZFMM}="1", ENV{TESSARO_ZFMM_NAME}="tessaro-desk"|tessaro-desk
ENV{TESSARO_ZFMM}="0"|
|
EOF
}

# Template files are known by their content: a real template whatever its name, and no other
# file named *.tpl (a text template, a file with the marker but no valid length).
check_template_mime_magic() {
  command -v gio >/dev/null && [ -d /usr/share/mime ] || {
    echo "note: gio is not installed (scripts/setup-deps); the MIME type is not checked"; return; }
  local dir="$work/mime" f type expected
  mkdir -p "$dir"
  cp "$tpl" "$dir/renamed.bin"
  printf 'Dear {$name},\n' >"$dir/letter.tpl"
  printf '\x2a\xe2\x01\x00\x11\x00\x00\x00%024d' 0 >"$dir/odd-length.tpl"
  for f in "$tpl:application/x-pagina-template" "$dir/renamed.bin:application/x-pagina-template" \
           "$dir/letter.tpl:text/plain" "$dir/odd-length.tpl:application/octet-stream"; do
    expected=${f##*:}; f=${f%:*}
    type=$(run gio info -a standard::content-type "$f" 2>/dev/null | sed -n 's/.*content-type: //p')
    [ "$type" = "$expected" ] && ok "MIME type of ${f##*/}: $type" ||
      fail "MIME type of ${f##*/} is '$type', expected $expected"
  done
}

# repack_upgrade DEB VERSION OUT: DEB as the next release would ship it, with the Debian version
# VERSION (UPSTREAM-REVISION): its versioned library files renamed for UPSTREAM, their links
# moved to them, the checksums renewed.
repack_upgrade() {
  local deb=$1 version=$2 out=$3 root old new f l
  root=$(mktemp -d "$work/repack.XXXXXX")
  dpkg-deb -R "$deb" "$root" || return 1
  old=$(sed -n 's/^Version: \(.*\)-[^-]*$/\1/p' "$root/DEBIAN/control")
  new=${version%-*}
  sed -i "s/^Version: .*/Version: $version/" "$root/DEBIAN/control"
  for f in "$root"/usr/lib/lib*.so.*; do
    [ -f "$f" ] && [ ! -L "$f" ] && [ "${f%.so.*}.so.$old" = "$f" ] || continue
    mv "$f" "${f%.so.*}.so.$new"
    for l in "$root"/usr/lib/lib*.so*; do
      [ -L "$l" ] && [ "$(readlink "$l")" = "${f##*/}" ] && ln -sfn "$(basename "${f%.so.*}.so.$new")" "$l"
    done
  done
  (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
     xargs -0 md5sum) >"$root/DEBIAN/md5sums.new" && mv "$root/DEBIAN/md5sums.new" "$root/DEBIAN/md5sums"
  dpkg-deb -b --root-owner-group "$root" "$out" >/dev/null
}

# Users' own registrations (kadenz register, comhost register LIB), made before an upgrade of
# kadenz and pagina that replaces the versioned library files, still create the controls after
# it: a registration made now names the SONAME link; one made by an earlier release, naming the
# versioned file, falls back to the system registry's entry.
check_upgrade_keeps_registrations() {
  local fresh="$home/fresh-registry.json" stale="$home/stale-registry.json" reg out id link
  local version kadenz_deb pagina_deb
  run COM_REGISTRY_FILE="$fresh" kadenz register >"$work/register.log" 2>&1 &&
    run COM_REGISTRY_FILE="$fresh" comhost register /usr/lib/libPagina.so.0 >>"$work/register.log" 2>&1 ||
    { cat "$work/register.log"; fail "kadenz register / comhost register as a user"; return; }
  if grep -q '"inproc_server": "/usr/lib/libKadenz.so.0"' "$fresh" &&
     grep -q '"inproc_server": "/usr/lib/libPagina.so.0"' "$fresh"; then
    ok "a user's registrations name the SONAME links /usr/lib/libKadenz.so.0 and libPagina.so.0"
  else
    cat "$fresh"; fail "a user's registrations do not name the SONAME links"
  fi
  version=$(dpkg-query -W -f='${Version}' kadenz)
  sed 's|\("/usr/lib/lib[A-Za-z]*\.so\.0\)"|\1.'"${version%-*}"'"|' "$fresh" >"$stale"
  grep -q "libKadenz.so.0.${version%-*}\"" "$stale" || { fail "cannot write the earlier release's registry"; return; }

  # The next release: upstream version 0.(minor + 1), the same SONAME.
  local upstream=${version%-*} next
  next="${upstream%%.*}.$(( $(cut -d. -f2 <<<"$upstream") + 1 ))-1"
  kadenz_deb="$work/kadenz_${next}.deb"; pagina_deb="$work/pagina_${next}.deb"
  if ! repack_upgrade "$(ls "$binary_dir"/packages/kadenz_*.deb)" "$next" "$kadenz_deb" ||
     ! repack_upgrade "$(ls "$binary_dir"/packages/pagina_*.deb)" "$next" "$pagina_deb" ||
     ! dpkg -i "$kadenz_deb" "$pagina_deb" >"$work/upgrade.log" 2>&1; then
    cat "$work/upgrade.log" 2>/dev/null; fail "upgrade of kadenz and pagina to $next"; return
  fi
  dpkg -L kadenz pagina >>"$work/files"
  if [ -e "/usr/lib/libKadenz.so.0.${version%-*}" ] || [ ! -f "/usr/lib/libKadenz.so.${next%-*}" ] ||
     [ "$(readlink -f /usr/lib/libPagina.so.0)" != "/usr/lib/libPagina.so.${next%-*}" ]; then
    ls -l /usr/lib/libKadenz.so* /usr/lib/libPagina.so*; fail "the upgrade did not replace the versioned files"
    return
  fi
  ok "kadenz and pagina upgraded from $version to $next (libKadenz.so.${next%-*}, libPagina.so.${next%-*})"

  link="$work/ttyZFMM-upgrade"
  id=5A6B7C8D9E
  # One process, so that $! is the simulator itself (not a subshell running a function).
  "${clean_env[@]}" setpriv --pdeathsig TERM zfmm-sim --link "$link" --match "$id" \
    >"$work/sim-upgrade.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
  echo "COM3 = $link" >"$home/config/tessaro/ports.conf"
  printf '%s\n' "LoadTemplate \"$tpl\" \"\"" 'AreaList' >"$work/upgrade-script"
  for reg in "$fresh" "$stale"; do
    out=$(run COM_REGISTRY_FILE="$reg" kadenz --port 3 match 2>&1)
    [ "$out" = "$id" ] && ok "after the upgrade, kadenz match with ${reg##*/}: $out" ||
      fail "after the upgrade, kadenz match with ${reg##*/}: $out"
    out=$(run COM_REGISTRY_FILE="$reg" comhost run Pagina.PrintedFormX "$work/upgrade-script" 2>&1)
    if [ "$(grep -c '"hr":0,' <<<"$out")" -eq 2 ] && grep -q 'payee|收款人' <<<"$out"; then
      ok "after the upgrade, comhost run Pagina.PrintedFormX with ${reg##*/}"
    else
      echo "$out"; fail "after the upgrade, comhost run Pagina.PrintedFormX with ${reg##*/}"
    fi
  done
  if run COM_REGISTRY_FILE="$stale" pagina-designer "$tpl" --screenshot "$work/upgrade.png" \
       >"$work/upgrade-designer.log" 2>&1; then
    ok "after the upgrade, pagina-designer creates the control with ${stale##*/}"
  else
    cat "$work/upgrade-designer.log"; fail "after the upgrade, pagina-designer with ${stale##*/}"
  fi
  kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; sim_pid=""
}

# After the purge: the conffiles, the folders made for them, dpkg's copies beside them and
# the system registry are gone; nothing was diverted.
check_purged_admin_files() {
  local f left=0
  local etc=/etc/tessaro
  [ -n "$etc_tessaro_before" ] && etc=""
  for f in /etc/tessaro/ports.conf $etc "$udev_rule" "$font_link" "$font_link".dpkg-* \
           /etc/tessaro/ports.conf.dpkg-* /var/lib/tessaro; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    echo "left behind: $f"; left=$((left + 1))
  done
  if dpkg-divert --list | grep -q 'tessaro\|kadenz\|pagina'; then
    dpkg-divert --list | grep 'tessaro\|kadenz\|pagina'; left=$((left + 1))
  fi
  [ "$left" -eq 0 ] && ok "purge removed the conffiles, the registry and their folders" ||
    fail "purge left $left of the packages' files or diversions"
}
