"""Reading the text sources of the skeleton stage: JSON with errors that name the file and the place."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from packlib import PackError  # noqa: E402


def need(obj, key, kind, path, where):
    """obj[key] checked to be of `kind`; a PackError naming `where` otherwise."""
    if key not in obj:
        raise PackError(path, f"{where}: '{key}' is missing")
    value = obj[key]
    if not isinstance(value, kind) or isinstance(value, bool) and kind is not bool:
        raise PackError(path, f"{where}.{key}: wrong type")
    return value


NAME_CHARS = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.")


def check_name(name, path, where):
    """A skeleton, part or region name: letters, digits, '-', '_' and '.', not starting with '.', so that
    it stays one word of the atlas text and one file inside the pack."""
    if not isinstance(name, str) or not name or name[0] == "." or not set(name) <= NAME_CHARS:
        raise PackError(path, f"{where}: '{name}' is not a plain name (letters, digits, - _ .)")
    return name
