#!/usr/bin/env bash
# Thumbnails per second of the thumbnail view (iecli thumbs: 200 file entries of 4000 x 3000 photo JPEGs
# in 100 x 100 cells with --store thumb, one sheet showing them all, loaded on the painting thread with
# --pool 0 and by the loader pool with --pool 1 and 5) against ImageMagick's
#   convert -limit thread 1 -define jpeg:size=200x200 'dir/*.jpg' -thumbnail 100x100
# and vipsthumbnail -s 100x100 (VIPS_CONCURRENCY=1 for the one-thread figure, as it comes for the pooled
# one) on the same files in the same run; best of $RUNS (default 3) wall times, start-up included.
# Targets: --pool 1 at least as fast as ImageMagick, --pool 5 twice as fast on four cores or more; the
# ratio to vipsthumbnail is the figure to close. Run after a build.
cd "$(dirname "$0")/.."
RUNS=${RUNS:-3}
source bench/common.sh
count=${COUNT:-200}

# Four photo-like pictures (smooth light, fine noise), each entered count/4 times as hard links.
mkdir -p "$work/photos" "$work/vips"
for i in 0 1 2 3; do
    convert -size 800x600 -seed $((i + 1)) plasma:fractal -blur 0x2 -resize '4000x3000!' \
        -attenuate 0.3 +noise Gaussian -quality 90 "$work/src$i.jpg"
done
for n in $(seq 0 $((count - 1))); do
    ln "$work/src$((n % 4)).jpg" "$work/photos/p$(printf %03d "$n").jpg"
done
photos=("$work"/photos/*.jpg)

im_ms=$(best convert-im6.q16 -limit thread 1 -define jpeg:size=200x200 "$work/photos/*.jpg" -thumbnail 100x100 null:)
vips1_ms=$(VIPS_CONCURRENCY=1 best vipsthumbnail -s 100x100 -o "$work/vips/%s.ppm" "${photos[@]}")
vips_ms=$(best vipsthumbnail -s 100x100 -o "$work/vips/%s.ppm" "${photos[@]}")
ours() {
    QT_QPA_PLATFORM=offscreen best "$bin/iecli" thumbs "$work/sheet.ppm" "${photos[@]}" --client 2000x1100 \
        --grid -1 --store thumb --pool "$1"
}
pool0_ms=$(ours 0)
pool1_ms=$(ours 1)
pool5_ms=$(ours 5)
QT_QPA_PLATFORM=offscreen "$bin/iecli" thumbs "$work/sheet.ppm" "${photos[@]}" --client 2000x1100 --grid -1 \
    --store thumb --pool 5 | grep -q "images=$count" || { echo "iecli thumbs did not show $count images" >&2; exit 1; }

rate() { python3 -c "print('%.1f' % ($count * 1000 / max($1, 1)))"; }
ratio() { python3 -c "print('%.2f' % ($2 / max($1, 1)))"; }
{
    echo "thumbnail view against ImageMagick and vipsthumbnail ($(date -u +%F), $(nproc) cores, $count JPEGs of 4000x3000, $(stat -c %s "$work/src0.jpg") bytes each)"
    printf '  %-34s %6d ms %7s thumbnails/s\n' "convert -limit thread 1" "$im_ms" "$(rate "$im_ms")"
    printf '  %-34s %6d ms %7s thumbnails/s\n' "vipsthumbnail VIPS_CONCURRENCY=1" "$vips1_ms" "$(rate "$vips1_ms")"
    printf '  %-34s %6d ms %7s thumbnails/s\n' "vipsthumbnail" "$vips_ms" "$(rate "$vips_ms")"
    printf '  %-34s %6d ms %7s thumbnails/s\n' "iecli thumbs --pool 0" "$pool0_ms" "$(rate "$pool0_ms")"
    printf '  %-34s %6d ms %7s thumbnails/s\n' "iecli thumbs --pool 1" "$pool1_ms" "$(rate "$pool1_ms")"
    printf '  %-34s %6d ms %7s thumbnails/s\n' "iecli thumbs --pool 5" "$pool5_ms" "$(rate "$pool5_ms")"
    echo "  speed against ImageMagick: --pool 1 $(ratio "$pool1_ms" "$im_ms") (target 1), --pool 5 $(ratio "$pool5_ms" "$im_ms") (target 2)"
    echo "  speed against vipsthumbnail: --pool 1 $(ratio "$pool1_ms" "$vips1_ms") (one thread each), --pool 5 $(ratio "$pool5_ms" "$vips_ms")"
} | tee -a build/bench-results.txt
