"""Atlas pages: shelf packing of the parts' pixel rectangles, one page SVG rasterised by rsvg-convert and
stored without row filters by netpbm, and the atlas text of docs/skeleton-format.md."""

import os
import subprocess

from sources import PackError

PADDING = 4  # pixels between regions, so that linear filtering never bleeds a neighbour in
MAX_SIDE = 2048
# Page widths tried, in steps of 64 pixels: the page is decoded and uploaded whole at every load, so it
# should be little larger than the parts it holds (a power-of-two width can nearly double it).
WIDTH_STEP = 64


def pack(sizes):
    """Places rectangles {name: (w, h)} on shelves. Answers (page w, page h, {name: (x, y)})."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], n))
    best = None
    for width in range(WIDTH_STEP, MAX_SIDE + 1, WIDTH_STEP):
        if any(w + 2 * PADDING > width for w, _ in sizes.values()):
            continue
        x = y = PADDING
        shelf = 0
        places = {}
        for n in order:
            w, h = sizes[n]
            if x + w + PADDING > width:
                x, y, shelf = PADDING, y + shelf + PADDING, 0
            places[n] = (x, y)
            x += w + PADDING
            shelf = max(shelf, h)
        height = y + shelf + PADDING
        if height > MAX_SIDE * 2:
            continue
        if best is None or width * height < best[0] * best[1]:
            best = (width, height, places)
    if best is None:
        raise PackError(", ".join(sorted(sizes)), "parts too large for one atlas page")
    return best


def render_page(parts, scales, png_path, source):
    """Rasterises parts {name: Part} at {name: scale} onto one page. Answers the atlas region lines."""
    sizes = {n: p.pixel_size(scales.get(n, 1.0)) for n, p in parts.items()}
    width, height, places = pack(sizes)
    body = "".join(parts[n].nested(places[n][0], places[n][1], *sizes[n]) for n in sorted(parts))
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}">{body}</svg>')
    svg_path = png_path[:-4] + ".page.svg"
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(svg)
    out = subprocess.run(["rsvg-convert", "-o", png_path, svg_path], capture_output=True, text=True)
    os.remove(svg_path)
    if out.returncode != 0:
        lines = out.stderr.strip().splitlines()
        raise PackError(source, f"rsvg-convert failed: {lines[-1] if lines else out.returncode}")
    store_unfiltered(png_path, source)
    page = os.path.basename(png_path)
    lines = [f"page {page} {width} {height} linear"]
    lines += [f"region {n} {places[n][0]} {places[n][1]} {sizes[n][0]} {sizes[n][1]}" for n in sorted(parts)]
    return lines


def store_unfiltered(png_path, source):
    """Re-encodes a page without PNG row filters (same pixels). The pages are flat colour on clear ground:
    unfiltered rows compress smaller and decode about twice as fast, and a page is decoded at every load."""
    stem = png_path[:-4]
    steps = [(["pngtopnm", png_path], stem + ".rgb.ppm"), (["pngtopnm", "-alpha", png_path], stem + ".alpha.pgm"),
             (["pnmtopng", "-alpha=" + stem + ".alpha.pgm", "-filter=0", "-compression=9", stem + ".rgb.ppm"],
              stem + ".unfiltered.png")]
    try:
        for cmd, out_path in steps:
            with open(out_path, "wb") as out:
                run = subprocess.run(cmd, stdout=out, stderr=subprocess.PIPE, text=False)
            if run.returncode != 0:
                lines = run.stderr.decode(errors="replace").strip().splitlines()
                raise PackError(source, f"{cmd[0]} failed: {lines[-1] if lines else run.returncode}")
        os.replace(stem + ".unfiltered.png", png_path)
    finally:
        for leftover in (stem + ".rgb.ppm", stem + ".alpha.pgm", stem + ".unfiltered.png"):
            if os.path.exists(leftover):
                os.remove(leftover)
