"""The pack's notices: one text file under res/licences/ per free work whose output the pack carries.

Each file is the line "WORK: what it made", a blank line and the licence notice of the work's Debian
package, so the notices travel with the pack and name the same works as About's credits.
"""

import os

from packlib import PackError, load_json


class Notice:
    def __init__(self, work, made, licence, out):
        self.work = work
        self.made = made
        self.licence = licence
        self.out = out


def load_notices(path):
    """The rows of resources/licences/notices.json."""
    doc = load_json(path)
    if not isinstance(doc.get("notices"), list):
        raise PackError(path, "expected an object with a 'notices' list")
    notices, outs = [], set()
    for i, entry in enumerate(doc["notices"]):
        where = f"notices[{i}]"
        keys = ("work", "made", "licence", "out")
        if not isinstance(entry, dict) or not all(isinstance(entry.get(k), str) and entry[k] for k in keys):
            raise PackError(path, f"{where}: needs 'work', 'made', 'licence' and 'out'")
        unknown = set(entry) - set(keys)
        if unknown:
            raise PackError(path, f"{where}: unknown key '{sorted(unknown)[0]}'")
        out = entry["out"]
        if not out.startswith("licences/") or ".." in out.split("/") or not out.endswith(".txt"):
            raise PackError(path, f"{where}: 'out' must be licences/NAME.txt")
        if out in outs:
            raise PackError(path, f"{where}: '{out}' named twice")
        outs.add(out)
        if not os.path.isfile(entry["licence"]):
            raise PackError(path, f"{where} ({entry['work']}): no file {entry['licence']} (run scripts/setup)")
        notices.append(Notice(entry["work"], entry["made"], entry["licence"], out))
    return notices


def build_notice(staging, work, made, licence, out):
    """Job: one notice file."""
    with open(licence, encoding="utf-8", errors="replace") as src:
        text = src.read()
    target = os.path.join(staging, out)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8") as dst:
        dst.write(f"{work}: {made}\n\n{text}")
