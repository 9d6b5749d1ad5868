#!/usr/bin/env bash
# The page's icons from the pack's art: Monday's cat (its head with its eyes, cut from its atlas page) on
# Monday's orange, at 192 and 512 pixels (netpbm).
#   tools/web/make-icons.sh PACK_DIR OUT_DIR
set -euo pipefail
pack=$1
out=$2
atlas="$pack/res/spine/01-cat.atlas"
sheet="$pack/res/spine/01-cat.png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

region() {  # region NAME: "x y w h" of the atlas region
  awk -v name="$1" '$1 == "region" && $2 == name { print $3, $4, $5, $6 }' "$atlas"
}
cut_region() {  # cut_region NAME OUT: the region with its alpha as a PAM
  read -r x y w h < <(region "$1")
  [ -n "${h:-}" ] || { echo "make-icons: no region $1 in $atlas" >&2; exit 1; }
  pngtopam -alphapam "$sheet" | pamcut -left "$x" -top "$y" -width "$w" -height "$h" >"$2"
}
cut_region head "$work/head.pam"
cut_region eyes "$work/eyes.pam"
read -r _ _ hw hh < <(region head)
read -r _ _ ew eh < <(region eyes)
# The eyes sit a little above the middle of the face.
pamcomp -xoff $(((hw - ew) / 2)) -yoff $((hh * 45 / 100 - eh / 2)) "$work/eyes.pam" "$work/head.pam" >"$work/face.pam"
side=$((hw > hh ? hw : hh))
side=$((side * 135 / 100))
ppmmake '#f39a2b' "$side" "$side" >"$work/bg.ppm"
pamcomp -align center -valign middle "$work/face.pam" "$work/bg.ppm" >"$work/icon.ppm"
for size in 192 512; do
  pamscale -xyfit "$size" "$size" "$work/icon.ppm" | pamtopng >"$out/icon-$size.png"
done
