# shellcheck shell=bash
# Sourced by 70-updater: writes a stand-in bill application that is at once a minimal PE32
# image with a version resource (FileVersion in string table 080403A8, which the updater reads
# as the installed version) and a shell script (its first line, inside the DOS header, which
# only needs "MZ" at 0 and the PE header's offset at 0x3C) that notes its version in
# started.log beside itself when started. Linux starts it through /bin/sh, as it does any
# executable file that is not a binary it knows.

pe_le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
pe_le32() { pe_le16 $(($1 & 65535)); pe_le16 $(($1 >> 16 & 65535)); }
pe_zeros() { printf "%0$((2 * $1))d" 0; }
pe_pad4() { local h=$1; while (( ${#h} % 8 )); do h+=00; done; printf %s "$h"; }
pe_utf16z() { local s=$1 i; for ((i = 0; i < ${#s}; i++)); do printf '%02x00' "'${s:i:1}"; done; printf 0000; }

# One version-resource node (hex): KEY VALUE-HEX VALUE-LENGTH TYPE [CHILD-HEX ...]
pe_node() {
  local key=$1 value=$2 valueLength=$3 type=$4 body child
  shift 4
  body="$(pe_pad4 "$(pe_zeros 6)$(pe_utf16z "$key")")$value"
  for child in "$@"; do body="$(pe_pad4 "$body")$child"; done
  printf %s "$(pe_le16 $((${#body} / 2)))$(pe_le16 "$valueLength")$(pe_le16 "$type")${body:12}"
}

# pe_bill_application FILE VERSION
pe_bill_application() {
  local file=$1 version=$2 script resource section header
  script="MZ=;echo $version>>\"\${0%/*}/started.log\";exit"$'\n'
  (( ${#script} <= 0x3C )) || { echo "pe_bill_application: version too long" >&2; return 1; }

  resource=$(pe_node VS_VERSION_INFO "$(pe_le32 0xFEEF04BD)$(pe_zeros 48)" 52 0 \
    "$(pe_node StringFileInfo "" 0 1 \
      "$(pe_node 080403A8 "" 0 1 \
        "$(pe_node CompanyName "$(pe_utf16z Tessaro)" 8 1)" \
        "$(pe_node FileVersion "$(pe_utf16z "$version")" $((${#version} + 1)) 1)")")")
  # The resource directory: RT_VERSION / id 1 / language 0804, then the data entry.
  section="$(pe_zeros 14)$(pe_le16 1)$(pe_le32 16)$(pe_le32 $((0x80000000 | 24)))"
  section+="$(pe_zeros 14)$(pe_le16 1)$(pe_le32 1)$(pe_le32 $((0x80000000 | 48)))"
  section+="$(pe_zeros 14)$(pe_le16 1)$(pe_le32 0x0804)$(pe_le32 72)"
  section+="$(pe_le32 $((0x1000 + 88)))$(pe_le32 $((${#resource} / 2)))$(pe_zeros 8)$resource"
  while (( ${#section} % 1024 )); do section+=00; done
  local size=$((${#section} / 2))

  header=$(printf %s "$script" | od -An -tx1 | tr -d ' \n')
  header+=$(pe_zeros $((0x3C - ${#script})))$(pe_le32 64)
  header+="50450000$(pe_le16 0x14C)$(pe_le16 1)$(pe_zeros 12)$(pe_le16 224)$(pe_le16 0x0102)"
  header+="$(pe_le16 0x10B)$(pe_zeros 90)$(pe_le32 16)$(pe_zeros 16)$(pe_le32 0x1000)$(pe_le32 $size)"
  header+="$(pe_zeros 104)2e72737263000000$(pe_le32 $size)$(pe_le32 0x1000)$(pe_le32 $size)$(pe_le32 0x200)"
  while (( ${#header} < 1024 )); do header+=00; done

  # shellcheck disable=SC2059,SC2001  # the format is the bytes, as \xHH escapes
  printf "$(sed 's/../\\x&/g' <<<"$header$section")" > "$file"
  chmod +x "$file"
}

# The FileVersion a file's version resource holds, read back as text (the UTF-16 text with
# its zero bytes dropped).
pe_file_version() { tr -d '\0' < "$1" | grep -ao 'FileVersion[0-9.]*' | head -1 | sed 's/^FileVersion//'; }
