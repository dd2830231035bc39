#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it, or when an
engine library includes a Qt Widgets header.

Usage: check_layers.py <source dir>
"""
import os
import re
import sys

# Which folders each folder may include from (its own is always allowed).
ALLOWED = {
    "platform": set(),
    "common": {"platform"},
    "database": {"common", "platform"},
    "recording": {"common", "database", "platform"},
    "playback": {"recording", "common", "database", "platform"},
    # The resource library itself uses nothing; its build-time tools (the
    # edition file) use the cipher.
    "resources": {"common", "platform"},
    "tiles": {"playback", "recording", "common", "database", "platform", "resources"},
    "frame": {"tiles", "playback", "recording", "common", "database", "platform", "resources"},
    "timeline": {"recording", "common", "database", "platform", "resources"},
    "app": {"frame", "timeline", "tiles", "playback", "recording", "common", "database",
            "platform", "resources"},
}
ENGINE = {"platform", "common", "database", "recording", "playback"}
WIDGET_HEADER = re.compile(r"#\s*include\s*<(QtWidgets/[^>]+|Q(Widget|Application|Dialog|MainWindow|Label|"
                           r"PushButton|Layout|HBoxLayout|VBoxLayout|GridLayout|MessageBox|AbstractButton|"
                           r"ToolButton|LineEdit|ComboBox|CheckBox|Frame|Splitter|TreeView|ListView|"
                           r"OpenGLWidget|StyleOption|Menu|Action)\b[^>]*)>")
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")


def layer_files(root):
    """Header base name -> set of layers that hold a file of that name."""
    where = {}
    for layer in ALLOWED:
        top = os.path.join(root, layer)
        for dirpath, _, files in os.walk(top):
            for name in files:
                if name.endswith(SOURCE_EXT):
                    where.setdefault(name, set()).add(layer)
    return where


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    where = layer_files(root)
    faults = []
    for layer, allowed in ALLOWED.items():
        top = os.path.join(root, layer)
        # The engine's own widget helpers live apart, in common/ui.
        for dirpath, dirs, files in os.walk(top):
            rel_dir = os.path.relpath(dirpath, root)
            in_common_ui = rel_dir.split(os.sep)[:2] == ["common", "ui"]
            in_fuzz = "fuzz" in rel_dir.split(os.sep)
            for name in files:
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                if layer in ENGINE and not in_common_ui and not in_fuzz and WIDGET_HEADER.search(text):
                    faults.append(f"{rel}: an engine library includes a Qt Widgets header")
                for inc in INCLUDE.findall(text):
                    if os.path.exists(os.path.join(dirpath, inc)):
                        continue  # a file of its own folder
                    first = inc.split("/")[0]
                    if "/" in inc and first in ALLOWED:
                        owners = {first}
                    else:
                        owners = where.get(os.path.basename(inc), set())
                    if not owners or layer in owners:
                        continue
                    if owners.isdisjoint(allowed):
                        faults.append(f"{rel}: includes \"{inc}\" from {', '.join(sorted(owners))}, "
                                      f"above or beside {layer}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
