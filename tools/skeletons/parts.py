"""SVG parts: their bounds in skeleton units, their inner drawing, and composite figures of a rig."""

import math
import re
import xml.etree.ElementTree as ET

from sources import PackError

# Pixels per skeleton unit: the game loads skeletons at 0.3125 and draws at content scale 1.9406172.
PIXELS_PER_UNIT = 0.3125 * 1.9406172


class Part:
    """One SVG drawing in a bone's space (SVG y down, the bone's origin at 0,0)."""

    def __init__(self, path):
        self.path = path
        try:
            with open(path, encoding="utf-8") as f:
                self.text = f.read()
            root = ET.fromstring(self.text)
        except OSError as e:
            raise PackError(path, f"cannot be read ({e.strerror})")
        except ET.ParseError as e:
            raise PackError(path, f"does not parse: {e}")
        if not root.tag.endswith("svg"):
            raise PackError(path, "root element is not <svg>")
        try:
            self.box = [float(v) for v in root.get("viewBox", "").replace(",", " ").split()]
        except ValueError:
            self.box = []
        if len(self.box) != 4 or self.box[2] <= 0 or self.box[3] <= 0:
            raise PackError(path, "needs a viewBox 'x y width height' with a positive size")
        start = self.text.index(">", self.text.index("<svg")) + 1
        self.inner = self.text[start:self.text.rindex("</svg>")]

    def pixel_size(self, scale=1.0):
        """Width and height of the picture in pixels when drawn `scale` times its size."""
        return (max(1, math.ceil(self.box[2] * scale * PIXELS_PER_UNIT)),
                max(1, math.ceil(self.box[3] * scale * PIXELS_PER_UNIT)))

    def centre(self):
        """The picture's centre in the bone's space (y up)."""
        x, y, w, h = self.box
        return (x + w / 2, -(y + h / 2))

    def nested(self, x, y, w, h):
        """The drawing as a nested <svg> filling the pixel rectangle x, y, w, h of a page."""
        bx, by, bw, bh = self.box
        return (f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{bx} {by} {bw} {bh}" '
                f'preserveAspectRatio="none" overflow="hidden">{self.inner}</svg>')


def world_transforms(bones):
    """Setup-pose world matrices (a, b, c, d, x, y) of rig bones given as dicts in parent order."""
    out = {}
    for b in bones:
        at = b.get("at", [0, 0])
        angle = math.radians(b.get("angle", 0))
        sx, sy = b.get("scale", [1, 1])
        la, lb = math.cos(angle) * sx, -math.sin(angle) * sy
        lc, ld = math.sin(angle) * sx, math.cos(angle) * sy
        if "parent" not in b:
            out[b["name"]] = (la, lb, lc, ld, at[0], at[1])
            continue
        pa, pb, pc, pd, px, py = out[b["parent"]]
        out[b["name"]] = (pa * la + pb * lc, pa * lb + pb * ld, pc * la + pd * lc, pc * lb + pd * ld,
                          pa * at[0] + pb * at[1] + px, pc * at[0] + pd * at[1] + py)
    return out


def figure_svg(bones, slots, parts, pad=20):
    """One SVG of a whole rigged figure in its setup pose (for pictures that show a character at once).

    `slots` are rig slots (dicts with bone, part, mirror) in draw order; `parts` maps part name -> Part.
    Answers (svg text, viewBox) with the viewBox in skeleton units, y down, origin at the rig's origin."""
    world = world_transforms(bones)
    items, xs, ys = [], [], []
    for s in slots:
        part = parts[s["part"]]
        a, b, c, d, x, y = world[s["bone"]]
        m = -1 if s.get("mirror") else 1
        # part SVG (px, py) -> bone space (m*px, -py) -> world (y up) -> figure SVG (y down)
        ma, mb, mc, md, me, mf = a * m, -c * m, -b, d, x, -y
        items.append(f'<g transform="matrix({ma:.5f} {mb:.5f} {mc:.5f} {md:.5f} {me:.2f} {mf:.2f})">{part.inner}</g>')
        bx, by, bw, bh = part.box
        for px, py in ((bx, by), (bx + bw, by), (bx, by + bh), (bx + bw, by + bh)):
            xs.append(ma * px + mc * py + me)
            ys.append(mb * px + md * py + mf)
    box = (min(xs) - pad, min(ys) - pad, max(xs) - min(xs) + 2 * pad, max(ys) - min(ys) + 2 * pad)
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{box[0]:.1f} {box[1]:.1f} {box[2]:.1f} {box[3]:.1f}">'
            + "".join(items) + "</svg>")
    return text, box


def part_from_text(text, name):
    """A Part made from generated SVG text (a composite figure); `name` is reported on errors."""
    p = Part.__new__(Part)
    p.path = name
    p.text = text
    m = re.search(r'viewBox="([^"]+)"', text)
    p.box = [float(v) for v in m.group(1).split()]
    start = text.index(">", text.index("<svg")) + 1
    p.inner = text[start:text.rindex("</svg>")]
    return p
