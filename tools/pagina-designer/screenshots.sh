#!/usr/bin/env bash
# Takes the README's pictures of pagina-designer (English and Simplified Chinese) with the
# sample cheque, on the offscreen platform: tools/pagina-designer/screenshots.sh [BUILD]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${1:-$root/build}/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bin/pagina-sample" -o "$work/cheque.tpl"
export COM_REGISTRY_FILE="$work/registry.json" XDG_CONFIG_HOME="$work/config"
shoot() {
  env -u DISPLAY -u WAYLAND_DISPLAY LANG="$1" LC_ALL="$1" "$bin/pagina-designer" \
    "$work/cheque.tpl" --set payee=北京某某贸易有限公司 --set amount=123456.78 \
    --set amountwords=人民币壹拾贰万叁仟肆佰伍拾陆元柒角捌分 --select payee --screenshot "$2"
}
shoot C.UTF-8 "$root/docs/images/pagina-designer.png"
shoot zh_CN.UTF-8 "$root/docs/images/pagina-designer-zh_CN.png"
echo "screenshots.sh: wrote docs/images/pagina-designer.png and pagina-designer-zh_CN.png"
