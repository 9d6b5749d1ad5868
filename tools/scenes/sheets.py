"""Sprite sheets: the frames of one sheet rasterised, packed on shelves into one picture, and the
property list that names them (docs/sprite-sheets.md).

The sheet picture is composed by rsvg-convert itself from the rasterised frames (an SVG that places
each PNG at its packed spot, drawn at scale 1), so no image library is needed.
"""

import os
from xml.sax.saxutils import escape, quoteattr

from packlib import PackError, run_tool
from pictures import png_size, rasterise

PADDING = 2  # transparent pixels around every frame, so that filtering never bleeds a neighbour in


def pack_shelves(sizes, width):
    """Places rectangles (w, h) on shelves of a sheet `width` wide, tallest first.
    Returns ([(x, y)] in input order, used height)."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0]))
    spots = [None] * len(sizes)
    x = y = shelf = 0
    for i in order:
        w, h = sizes[i][0] + 2 * PADDING, sizes[i][1] + 2 * PADDING
        if w > width:
            raise ValueError(f"a frame {sizes[i][0]} px wide does not fit a sheet {width} px wide")
        if x + w > width:
            x, y, shelf = 0, y + shelf, 0
        spots[i] = (x + PADDING, y + PADDING)
        x += w
        shelf = max(shelf, h)
    return spots, y + shelf


def sheet_width(sizes):
    """The smallest power of two (at least 256) that holds the widest frame and about a square's area."""
    area = sum((w + 2 * PADDING) * (h + 2 * PADDING) for w, h in sizes)
    width = 256
    while width < max(w + 2 * PADDING for w, _ in sizes) or width * width < area:
        width *= 2
    return width


def plist_text(texture_name, frames):
    """frames: [(name, x, y, w, h)] -> the sheet's property list."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "    <key>frames</key>", "    <dict>"]
    for name, x, y, w, h in frames:
        lines += [f"        <key>{escape(name)}</key>", "        <dict>",
                  f"            <key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
                  "            <key>rotated</key><false/>",
                  "            <key>offset</key><string>{0,0}</string>",
                  f"            <key>sourceSize</key><string>{{{w},{h}}}</string>", "        </dict>"]
    lines += ["    </dict>", "    <key>metadata</key>", "    <dict>",
              f"        <key>textureFileName</key><string>{escape(texture_name)}</string>", "    </dict>",
              "</dict>", "</plist>", ""]
    return "\n".join(lines)


def build_sheet(staging, sheet, frames):
    """Job: `sheet` (a .plist path under res/) and its picture beside it, from frames [(frame, svg, css)]."""
    tmp = os.path.join(staging, ".tmp", sheet.replace("/", "__"))
    pngs = []
    for frame, svg, css in frames:
        png = os.path.join(tmp, frame if frame.endswith(".png") else frame + ".png")
        rasterise(svg, css, png)
        pngs.append(png)
    sizes = [png_size(p) for p in pngs]
    width = sheet_width(sizes)
    try:
        spots, height = pack_shelves(sizes, width)
    except ValueError as e:
        raise PackError(frames[0][1], str(e))
    texture = os.path.splitext(os.path.basename(sheet))[0] + ".png"
    composed = os.path.join(tmp, "sheet.svg")
    with open(composed, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                f'viewBox="0 0 {width} {height}">\n')
        for png, (w, h), (x, y) in zip(pngs, sizes, spots):
            href = quoteattr("file://" + os.path.abspath(png))
            f.write(f'  <image href={href} x="{x}" y="{y}" width="{w}" height="{h}"/>\n')
        f.write("</svg>\n")
    out_dir = os.path.join(staging, os.path.dirname(sheet))
    os.makedirs(out_dir, exist_ok=True)
    run_tool(["rsvg-convert", "-o", os.path.join(out_dir, texture), composed], frames[0][1])
    entries = [(frame, x, y, w, h) for (frame, _, _), (w, h), (x, y) in zip(frames, sizes, spots)]
    with open(os.path.join(staging, sheet), "w", encoding="utf-8") as f:
        f.write(plist_text(texture, entries))
