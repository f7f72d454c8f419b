#!/usr/bin/python3
"""Drives the real viewer through its accessibility tree, as a screen reader user would.

Runs inside an X server and a session bus of its own (see run_screen_reader.sh): starts the
accessibility bus, a simulated unit on a loopback address of its own and the viewer; walks the viewer's
tree and fails on every interactive control without a name; then connects with the address box and
Connect, logs in through the login dialog's fields, waits for live pictures, presses Play and Live and
closes the window. The unit's trace shows what crossed the wire, the viewer's statistics file what it
showed.
"""

import argparse
import ctypes
import json
import os
import random
import socket
import subprocess
import sys
import time

import pyatspi

INTERACTIVE_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_LIST,
    pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_TABLE,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_RADIO_MENU_ITEM,
    pyatspi.ROLE_PAGE_TAB,
}

USER = "reader"
PASSWORD = "Spoken-4ccess"
LIMIT_SECONDS = 30


class Failure(Exception):
    pass


def wait_for(what, condition, seconds=LIMIT_SECONDS):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def free_address_and_port():
    """A loopback address of our own and a port free there for both TCP and UDP."""
    for _ in range(50):
        address = "127.0.%d.%d" % (random.randint(1, 254), random.randint(2, 254))
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp:
            tcp.bind((address, 0))
            port = tcp.getsockname()[1]
            try:
                with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
                    udp.bind((address, port))
            except OSError:
                continue
        return address, port
    raise Failure("no free loopback address and port")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def inside_combo_box(node):
    parent = node.parent
    while parent is not None:
        if parent.getRole() == pyatspi.ROLE_COMBO_BOX:
            return True
        parent = parent.parent
    return False


def unnamed_controls(application):
    """Interactive controls without a name; a combo box's own parts speak through the combo box."""
    missing = []
    for node in walk(application):
        if node.getRole() in INTERACTIVE_ROLES and not node.name.strip() and not inside_combo_box(node):
            path = []
            parent = node
            while parent is not None and parent != application:
                path.append("%s '%s'" % (parent.getRoleName(), parent.name))
                parent = parent.parent
            missing.append(" < ".join(path))
    return missing


def find(application, role, name, showing=True):
    for node in walk(application):
        if node.getRole() == role and node.name == name:
            if not showing or node.getState().contains(pyatspi.STATE_SHOWING):
                return node
    return None


def enabled(node):
    return node is not None and node.getState().contains(pyatspi.STATE_ENABLED)


def do_default_action(node):
    action = node.queryAction()
    if action.nActions < 1:
        raise Failure("%s '%s' has no action" % (node.getRoleName(), node.name))
    action.doAction(0)


def type_into(node, text):
    node.queryEditableText().setTextContents(text)


def viewer_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def trace_names(path, direction="in"):
    """The names of the messages the unit received (or, with "out", sent), in order."""
    names = []
    try:
        with open(path, encoding="utf-8") as trace:
            for line in trace:
                entry = json.loads(line)
                if entry.get("dir") == direction:
                    names.append(entry.get("name"))
    except (OSError, ValueError):
        pass
    return names


def close_window(pid):
    """What a window manager does for the close button: WM_DELETE_WINDOW to the viewer's window."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    window = None
    for line in tree.splitlines():
        if '"Vidora' in line and "vidora" in line:
            window = int(line.split()[0], 16)
            break
    if window is None:
        raise Failure("the viewer's window is not on the display")

    class ClientMessage(ctypes.Structure):
        _fields_ = [
            ("type", ctypes.c_int),
            ("serial", ctypes.c_ulong),
            ("send_event", ctypes.c_int),
            ("display", ctypes.c_void_p),
            ("window", ctypes.c_ulong),
            ("message_type", ctypes.c_ulong),
            ("format", ctypes.c_int),
            ("data", ctypes.c_long * 5),
        ]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the display")
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def run(args, work):
    address, port = free_address_and_port()
    trace_path = os.path.join(work, "unit-trace.jsonl")
    stats_path = os.path.join(work, "statistics.json")
    unit = subprocess.Popen(
        [args.unit, "--address", address, "--port", str(port), "--cameras", "4", "--fps", "10",
         "--user", "%s:%s" % (USER, PASSWORD), "--trace", trace_path, "--quiet"])
    viewer = None
    try:
        wait_for("the unit's sockets", lambda: unit.poll() is not None or _accepts(address, port))
        if unit.poll() is not None:
            raise Failure("vidora-unit ended at start")

        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "VIDORA_CONFIG_DIR": os.path.join(work, "config"),
            "VIDORA_RUNTIME_DIR": os.path.join(work, "runtime"),
            "VIDORA_STATS_FILE": stats_path,
            "VIDORA_DEBUG_FILE": os.path.join(work, "debug.log"),
            "VIDORA_BROADCAST_ADDRESS": "127.255.255.255",
            "VIDORA_DIALOG_ANSWER": "yes",
        })
        env.pop("VIDORA_PASSWORD", None)
        # The registry must be up before the viewer registers with it: started by the viewer's own
        # registration, it calls back into a viewer still waiting for the answer, and both wait out the
        # bus's time limit.
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0).childCount >= 0)
        viewer = subprocess.Popen([args.viewer], env=env)
        application = wait_for("the viewer on the accessibility bus",
                               lambda: viewer.poll() is None and viewer_application(viewer.pid))
        window = wait_for("the main window", lambda: find(application, pyatspi.ROLE_FRAME, "Vidora"))

        missing = unnamed_controls(application)
        if missing:
            raise Failure("interactive controls without an accessible name:\n  " + "\n  ".join(missing))

        # The address box's text field carries its name: the box itself is announced by the address it shows
        # (this machine's, at a first start).
        entry = wait_for("the address box", lambda: find(window, pyatspi.ROLE_TEXT, "Unit address"))
        type_into(entry, "%s:%d" % (address, port))
        do_default_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "Connect"))

        user_field = wait_for("the login dialog", lambda: find(application, pyatspi.ROLE_TEXT, "User Name"))
        password_field = find(application, pyatspi.ROLE_PASSWORD_TEXT, "Password") or find(
            application, pyatspi.ROLE_TEXT, "Password")
        if password_field is None:
            raise Failure("the login dialog's password field has no name")
        missing = unnamed_controls(application)
        if missing:
            raise Failure("interactive controls of the login dialog without a name:\n  " + "\n  ".join(missing))
        type_into(user_field, USER)
        type_into(password_field, PASSWORD)
        do_default_action(find(application, pyatspi.ROLE_PUSH_BUTTON, "Login"))

        wait_for("live pictures requested", lambda: "LiveRequest" in trace_names(trace_path))
        wait_for("live pictures sent", lambda: trace_names(trace_path, "out").count("Image") >= 3)
        play = wait_for("Play enabled", lambda: (lambda b: b if enabled(b) else None)(
            find(window, pyatspi.ROLE_CHECK_BOX, "Play")))
        do_default_action(play)
        wait_for("the unit asked for recorded pictures", lambda: "PlayRequest" in trace_names(trace_path))
        wait_for("Play shown as pressed", lambda: play.getState().contains(pyatspi.STATE_CHECKED))

        live = find(window, pyatspi.ROLE_CHECK_BOX, "Live")
        live_requests = trace_names(trace_path).count("LiveRequest")
        do_default_action(live)
        wait_for("the unit asked for live pictures again",
                 lambda: trace_names(trace_path).count("LiveRequest") > live_requests)
        wait_for("Live shown as pressed", lambda: live.getState().contains(pyatspi.STATE_CHECKED))

        close_window(viewer.pid)
        code = viewer.wait(LIMIT_SECONDS)
        if code != 0:
            raise Failure("the viewer ended with code %d" % code)
        with open(stats_path, encoding="utf-8") as stats_file:
            stats = json.load(stats_file)
        if stats.get("pictures_painted", 0) <= 0:
            raise Failure("no picture was shown: %s" % json.dumps(stats))
        if "ChannelClose" not in trace_names(trace_path):
            raise Failure("closing the window did not disconnect from the unit")
        print("screen reader session: every control named; connected, logged in, %d pictures shown, "
              "Play and Live pressed, window closed" % stats["pictures_painted"])
    finally:
        for process in (viewer, unit):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()


def _accepts(address, port):
    try:
        with socket.create_connection((address, port), timeout=1):
            return True
    except OSError:
        return False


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
        print("screen reader session FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        bus.terminate()
        bus.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
