#!/usr/bin/env bash
# Takes the README's pictures of pagina-designer (English, Simplified and Traditional Chinese)
# with the sample cheque and a bill profile beside it (the amount typed once, its capitals
# and figures derived), on the offscreen platform: tools/pagina-designer/screenshots.sh [BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build}/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bin/pagina-sample" -o "$work/cheque.tpl"
printf '%s\n' 'derive amount=figures:amount' 'derive amountwords=words:amount' >"$work/cheque.bill"
export COM_REGISTRY_FILE="$work/registry.json" XDG_CONFIG_HOME="$work/config"
shoot() {
  env -u DISPLAY -u WAYLAND_DISPLAY LANG="$1" LC_ALL="$1" "$bin/pagina-designer" \
    "$work/cheque.tpl" --set payee="$2" --set amount=123456.78 --select payee --screenshot "$3"
}
shoot C.UTF-8 北京某某贸易有限公司 "$root/docs/images/pagina-designer.png"
shoot zh_CN.UTF-8 北京某某贸易有限公司 "$root/docs/images/pagina-designer-zh_CN.png"
shoot zh_TW.UTF-8 臺北某某貿易有限公司 "$root/docs/images/pagina-designer-zh_TW.png"
echo "screenshots.sh: wrote docs/images/pagina-designer.png, pagina-designer-zh_CN.png and pagina-designer-zh_TW.png"
