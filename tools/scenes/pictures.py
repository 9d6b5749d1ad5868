"""UI pictures: the table in resources/ui/pictures.json, and rasterising one drawing with rsvg-convert.

Drawings are SVG in design units; they are rasterised at the content scale factor, so that a picture
shows at its design size in the game (texture points = pixels / scale). Opaque full-screen pictures go
out as JPEG (rsvg-convert -> pngtopnm -> cjpeg), the rest as PNG with alpha.
"""

import os
import struct
import subprocess

from packlib import PackError, load_json, run_tool

CONTENT_SCALE = 1.9406172
JPEG_QUALITY = "88"


class Picture:
    """One entry of the table: a file under res/ (`out`) or a frame of a sheet (`sheet`, `frame`)."""

    def __init__(self, name, svg, css=None, out=None, sheet=None, frame=None):
        self.name = name
        self.svg = svg
        self.css = css
        self.out = out
        self.sheet = sheet
        self.frame = frame

    def sources(self):
        return [self.svg] + ([self.css] if self.css else [])


def _expand(text, day):
    return text.replace("${day}", day) if isinstance(text, str) else text


def load_table(ui_dir, days):
    """The pictures (name -> Picture) and fonts (list of (from, out)) of ui_dir/pictures.json."""
    path = os.path.join(ui_dir, "pictures.json")
    doc = load_json(path)
    if not isinstance(doc.get("pictures"), list):
        raise PackError(path, "expected an object with a 'pictures' list")
    pictures = {}
    for i, entry in enumerate(doc["pictures"]):
        where = f"pictures[{i}]"
        if not isinstance(entry, dict) or not isinstance(entry.get("name"), str) or not isinstance(entry.get("svg"), str):
            raise PackError(path, f"{where}: needs a 'name' and an 'svg'")
        unknown = set(entry) - {"name", "svg", "css", "out", "sheet", "frame"}
        if unknown:
            raise PackError(path, f"{where}: unknown key '{sorted(unknown)[0]}'")
        if bool(entry.get("out")) == bool(entry.get("sheet")):
            raise PackError(path, f"{where} ({entry['name']}): give either 'out' or 'sheet' with 'frame'")
        if entry.get("sheet") and not entry.get("frame"):
            raise PackError(path, f"{where} ({entry['name']}): a sheet picture needs its 'frame' name")
        if entry.get("out") and os.path.splitext(entry["out"])[1] not in (".png", ".jpg"):
            raise PackError(path, f"{where} ({entry['name']}): 'out' must end in .png or .jpg")
        for day in (days if "${day}" in entry["name"] else [None]):
            expanded = {k: (_expand(v, day) if day else v) for k, v in entry.items()}
            pic = Picture(expanded["name"], os.path.join(ui_dir, expanded["svg"]),
                          os.path.join(ui_dir, expanded["css"]) if expanded.get("css") else None,
                          expanded.get("out"), expanded.get("sheet"), expanded.get("frame"))
            if pic.name in pictures:
                raise PackError(path, f"{where}: picture '{pic.name}' named twice")
            for src in pic.sources():
                if not os.path.isfile(src):
                    raise PackError(path, f"{where} ({pic.name}): no file {os.path.relpath(src, ui_dir)}")
            pictures[pic.name] = pic
    fonts = []
    for i, entry in enumerate(doc.get("fonts", [])):
        if not isinstance(entry, dict) or not isinstance(entry.get("from"), str) or not isinstance(entry.get("out"), str):
            raise PackError(path, f"fonts[{i}]: needs 'from' and 'out'")
        fonts.append((entry["from"], entry["out"]))
    return pictures, fonts


def rasterise(svg, css, png_path):
    """svg (with an optional stylesheet) -> PNG at the content scale."""
    cmd = ["rsvg-convert", "-z", str(CONTENT_SCALE)]
    if css:
        cmd += ["-s", css]
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    run_tool(cmd + ["-o", png_path, svg], svg)


def png_size(path):
    """(width, height) from a PNG's header."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n":
        raise PackError(path, "not a PNG")
    return struct.unpack(">II", head[16:24])


def png_to_jpeg(png_path, jpg_path, source):
    """A PNG (opaque) as JPEG, through netpbm and libjpeg-turbo's command-line tools."""
    with open(jpg_path, "wb") as out:
        pnm = subprocess.Popen(["pngtopnm", "-mix", "-background", "#ffffff", png_path],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        enc = subprocess.run(["cjpeg", "-quality", JPEG_QUALITY, "-optimize"], stdin=pnm.stdout, stdout=out,
                             stderr=subprocess.PIPE)
        pnm.stdout.close()
        pnm_rc = pnm.wait()
    if pnm_rc != 0 or enc.returncode != 0:
        raise PackError(source, "could not be encoded as JPEG (pngtopnm | cjpeg failed)")


def build_picture(staging, name, svg, css, out):
    """Job: one picture file under res/."""
    target = os.path.join(staging, out)
    if out.endswith(".jpg"):
        tmp = os.path.join(staging, ".tmp", name + ".png")
        rasterise(svg, css, tmp)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        png_to_jpeg(tmp, target, svg)
        os.remove(tmp)
    else:
        rasterise(svg, css, target)
