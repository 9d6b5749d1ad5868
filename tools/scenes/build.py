#!/usr/bin/python3
"""The scenes stage of the resource pack: UI pictures, sprite sheets, fonts and scene files.

    tools/scenes/build.py --pack build/pack [--resources resources] [--workers N]

Reads resources/ui/ (SVG drawings and pictures.json) and resources/scenes/ (layouts and days.json) and
installs into PACK/res: the pictures (txtres/...), the sheets (txtres/scenes/*.plist + .png), the fonts,
the notices of the free works (licences/, from resources/licences/notices.json) and the scene files
(NAME.csb). Every output is rebuilt only when its inputs, this generator or the tool versions changed;
bad input stops the stage with one line and leaves the previous pack in place.
"""

import glob
import json
import os
import sys

sys.dont_write_bytecode = True  # no caches in the source tree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))  # tools/, for packlib
sys.path.insert(0, HERE)

import packlib  # noqa: E402
import csb  # noqa: E402
import notices  # noqa: E402
import pictures  # noqa: E402
import sheets  # noqa: E402


def copy_file(staging, source, out):
    """Job: a file taken over as it is (a font)."""
    target = os.path.join(staging, out)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(source, "rb") as src, open(target, "wb") as dst:
        dst.write(src.read())


def plan(stage, resources):
    ui_dir = os.path.join(resources, "ui")
    scenes_dir = os.path.join(resources, "scenes")
    tools = [packlib.tool_version(["rsvg-convert", "--version"]), packlib.tool_version(["cjpeg", "-version"])]
    code = sorted(glob.glob(os.path.join(HERE, "*.py")) + glob.glob(os.path.join(HERE, "..", "packlib", "*.py")))

    days = csb.load_days(scenes_dir)
    table, fonts = pictures.load_table(ui_dir, [d["day"] for d in days])
    layouts = csb.load_layouts(scenes_dir, days)
    resolver = csb.Resolver(table, fonts)
    converted = [(output, path, csb.convert(doc, path, resolver)) for output, path, doc in layouts]
    shipped = notices.load_notices(os.path.join(resources, "licences", "notices.json"))

    by_sheet = {}
    for pic in table.values():
        if pic.sheet:
            by_sheet.setdefault(pic.sheet, []).append(pic)
            continue
        key = packlib.hash_inputs(files=pic.sources() + code, texts=tools + [pic.out])
        stage.add(packlib.Job("picture/" + pic.out, key, [pic.out], pictures.build_picture,
                              (pic.name, pic.svg, pic.css, pic.out)))
    for sheet, frames in sorted(by_sheet.items()):
        files = [f for pic in frames for f in pic.sources()]
        key = packlib.hash_inputs(files=files + code, texts=tools + [p.frame for p in frames])
        texture = os.path.join(os.path.dirname(sheet), os.path.splitext(os.path.basename(sheet))[0] + ".png")
        stage.add(packlib.Job("sheet/" + sheet, key, [sheet, texture], sheets.build_sheet,
                              (sheet, [(p.frame, p.svg, p.css) for p in frames])))
    for source, out in fonts:
        if not os.path.isfile(source):
            packlib.fail(source, "font not installed (run scripts/setup)")
        stage.add(packlib.Job("font/" + out, packlib.hash_inputs(files=[source], texts=[out]), [out],
                              copy_file, (source, out)))
    for n in shipped:
        key = packlib.hash_inputs(files=[n.licence] + code, texts=[n.work, n.made, n.out])
        stage.add(packlib.Job("notice/" + n.out, key, [n.out], notices.build_notice,
                              (n.work, n.made, n.licence, n.out)))
    for output, path, (doc, _) in converted:
        text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
        key = packlib.hash_inputs(files=code, texts=[text])
        stage.add(packlib.Job("scene/" + output, key, [output], csb.write_scene, (output, text)))


if __name__ == "__main__":
    packlib.main("scenes", __doc__, plan, tools=("rsvg-convert", "cjpeg", "pngtopnm"))
