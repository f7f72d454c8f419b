#!/usr/bin/python3
"""Walks the camera wall through its accessibility tree, as a screen reader user would.

Runs inside an X server and a session bus of its own (see tests/accessibility/run_screen_reader.sh): starts the
accessibility bus, two simulated units on loopback addresses of their own and the viewer with a wall file
(vidora --wall FILE); fails on every interactive control of the wall without a name, and on every tile
that is not announced as "unit, camera" (or, empty, as "Empty tile N"); then closes the viewer.
"""

import argparse
import json
import os
import random
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "accessibility"))
from screen_reader_session import (  # noqa: E402  (the walk's helpers are shared with the main window's)
    Failure, _accepts, unnamed_controls, viewer_application, wait_for, walk)

EXPECTED_TILES = ["Site 1, Camera 1", "Site 1, Camera 2", "Site 2, Camera 3", "Empty tile 4"]


def named(application, name):
    for node in walk(application):
        if node.name == name:
            return node
    return None


def run(args, work):
    # Two units on neighbouring loopback addresses of our own, one process.
    first = "127.0.%d.%d" % (random.randint(1, 254), random.randint(2, 200))
    port = random.randint(20000, 60000)
    second = first.rsplit(".", 1)[0] + ".%d" % (int(first.rsplit(".", 1)[1]) + 1)
    unit = subprocess.Popen(
        [args.unit, "--address", first, "--port", str(port), "--units", "2", "--cameras", "4", "--fps", "5",
         "--no-login", "--quiet"])
    wall_path = os.path.join(work, "reader.vwall")
    wall = {"format": "vidora-wall", "version": 1, "tourSeconds": 0,
            "units": [{"address": first, "port": port, "user": "", "name": "Site 1"},
                      {"address": second, "port": port, "user": "", "name": "Site 2"}],
            "pages": [{"title": "", "grid": {"columns": 2, "rows": 2},
                       "tiles": [{"unit": 0, "camera": 1}, {"unit": 0, "camera": 2}, {"unit": 1, "camera": 3},
                                 None]}]}
    with open(wall_path, "w", encoding="utf-8") as out:
        json.dump(wall, out)
    viewer = None
    try:
        wait_for("the units' sockets", lambda: unit.poll() is not None or (
            _accepts(first, port) and _accepts(second, port)))
        if unit.poll() is not None:
            raise Failure("vidora-unit ended at start")
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "VIDORA_CONFIG_DIR": os.path.join(work, "config"),
            "VIDORA_RUNTIME_DIR": os.path.join(work, "runtime"),
            "VIDORA_DEBUG_FILE": os.path.join(work, "debug.log"),
            "VIDORA_BROADCAST_ADDRESS": "127.255.255.255",
            "VIDORA_DIALOG_ANSWER": "yes",
        })
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0).childCount >= 0)
        viewer = subprocess.Popen([args.viewer, "--wall", wall_path], env=env)
        application = wait_for("the viewer on the accessibility bus",
                               lambda: viewer.poll() is None and viewer_application(viewer.pid))
        wall_window = wait_for("the wall window", lambda: next(
            (node for node in walk(application)
             if node.getRole() == pyatspi.ROLE_FRAME and node.name.startswith("Camera Wall")), None))
        for name in EXPECTED_TILES:
            wait_for("the tile announced as '%s'" % name, lambda name=name: named(wall_window, name))
        missing = unnamed_controls(wall_window)
        if missing:
            raise Failure("interactive controls of the wall without an accessible name:\n  " + "\n  ".join(missing))
        for name in ("Units", "Camera tiles"):
            if named(wall_window, name) is None:
                raise Failure("nothing of the wall is announced as '%s'" % name)
        # SIGTERM closes the main window as its close button does (the wall's own window shares its class
        # name, so a close message by window would find either).
        viewer.terminate()
        code = viewer.wait(30)
        if code != 0:
            raise Failure("the viewer ended with code %d" % code)
        print("wall screen reader walk: every control named; tiles announced as %s" % ", ".join(
            "'%s'" % name for name in EXPECTED_TILES))
    finally:
        for process in (viewer, unit):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--unit", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        run(args, args.work)
    except Failure as failure:
        print("wall screen reader walk FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        bus.terminate()
        bus.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
