"""End-to-end driver: starts the real program under its own Xvfb display and private D-Bus session, finds
controls through the desktop accessibility bus (AT-SPI), acts on them with real input and reads the data
file afterwards. See README.md in this folder for how to write a journey.

Run with Debian's own /usr/bin/python3: python3-gi is built for it.
"""

import argparse
import contextlib
import http.server
import json
import os
import select
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import traceback

_BUS_MARKER = "PELOMAR_E2E_PRIVATE_BUS"


class JourneyFailed(AssertionError):
    pass


def _private_bus():
    """Re-runs this script inside its own D-Bus session (dbus-run-session ends the bus with the script)."""
    if os.environ.get(_BUS_MARKER) == "1":
        return
    env = dict(os.environ)
    env[_BUS_MARKER] = "1"
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv, env)


def _atspi():
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    return Atspi


_ACCESSIBLE = "org.a11y.atspi.Accessible"
_SHOWING_BIT = 25  # ATSPI_STATE_SHOWING


class _A11yBus:
    """Direct calls on the accessibility bus (Gio), for the program's objects by bus name and object path.

    One look at the tree sends its calls all at once and waits for the answers together: the program answers
    them one after another, but no call waits for the round trip of the one before (through libatspi, with
    its cache off, every role, name, state and child is one blocking round trip)."""

    def __init__(self):
        from gi.repository import Gio, GLib

        self.Gio, self.GLib = Gio, GLib
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
        self.conn = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        Atspi = _atspi()
        self.state_names = {}
        for bit in range(64):
            try:
                self.state_names[bit] = Atspi.StateType(bit).value_nick
            except ValueError:
                pass
        self.role_count = int(Atspi.Role.LAST_DEFINED)

    def call(self, bus, path, iface, method, args=None, timeout_ms=10000):
        """One blocking call; its unpacked answer, or None when the object or program went away."""
        try:
            return self.conn.call_sync(bus, path, iface, method, args, None, self.Gio.DBusCallFlags.NONE,
                                       timeout_ms, None).unpack()
        except Exception:
            return None

    def states(self, words):
        bits = (words[0] if len(words) > 0 else 0) | ((words[1] if len(words) > 1 else 0) << 32)
        return {name for bit, name in self.state_names.items() if (bits >> bit) & 1}

    def role_name(self, bus, path, role):
        Atspi = _atspi()
        if 0 <= role < self.role_count and role != int(Atspi.Role.EXTENDED):
            return Atspi.role_get_name(Atspi.Role(role))
        got = self.call(bus, path, _ACCESSIBLE, "GetRoleName")
        return got[0] if got else ""

    def snapshot(self, bus, root_path, showing_only=True, roles=True, names=True, role=None, max_depth=60):
        """The objects below root_path, depth first, as (path, index path, role, name, states): only those
        shown with their shown descendants by default. All calls of the look are in flight together. Without
        `roles` or `names` their role or name is None (not asked for); with `role` (a role name) only the
        names of objects of that role are asked for."""
        GLib = self.GLib
        ctx = GLib.MainContext.new()
        ctx.push_thread_default()
        records = {}
        pending = [0]

        def call(path, iface, method, args, done):
            pending[0] += 1

            def finished(conn, result, _):
                pending[0] -= 1
                try:
                    value = conn.call_finish(result).unpack()
                except Exception:
                    value = None  # an object that went away meanwhile
                done(value)

            self.conn.call(bus, path, iface, method, args, None, self.Gio.DBusCallFlags.NONE, 10000, None,
                           finished, None)

        def children_of(path, depth):
            def done(value):
                kids = value[0] if value else []
                records[path]["children"] = [p for _, p in kids]
                for i, (_, child) in enumerate(kids):
                    visit(child, records[path]["index"] + (i,), depth + 1)

            call(path, _ACCESSIBLE, "GetChildren", None, done)

        def visit(path, index, depth):
            if path in records or depth > max_depth:
                return
            rec = records[path] = {"index": index, "children": [], "states": None, "role": -1, "name": None}

            def got_states(value):
                rec["states"] = self.states(value[0]) if value else None
                if rec["states"] is not None and (not showing_only or "showing" in rec["states"]):
                    children_of(path, depth)

            def ask_name():
                call(path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (_ACCESSIBLE, "Name")),
                     lambda v: rec.__setitem__("name", (v[0] if v else "") or ""))

            def got_role(value):
                if not value:
                    rec["role"] = None  # gone
                    return
                rec["role"] = self.role_name(bus, path, value[0])
                if names and role is not None and rec["role"] == role:
                    ask_name()

            call(path, _ACCESSIBLE, "GetState", None, got_states)
            if roles or role is not None:
                call(path, _ACCESSIBLE, "GetRole", None, got_role)
            if names and role is None:
                ask_name()

        try:
            records[root_path] = {"index": (), "children": [], "states": set(), "role": -1, "name": ""}
            children_of(root_path, 0)
            while pending[0]:
                ctx.iteration(True)
        finally:
            ctx.pop_thread_default()

        out = []

        def walk(path, seen):
            for child in records[path]["children"]:
                rec = records.get(child)
                if rec is None or child in seen or rec["states"] is None or rec["role"] is None:
                    continue  # gone meanwhile
                if role is not None and rec["role"] != role:
                    if not showing_only or "showing" in rec["states"]:
                        walk(child, seen | {child})
                    continue
                if showing_only and "showing" not in rec["states"]:
                    continue
                out.append((child, rec["index"], rec["role"] if rec["role"] != -1 else None, rec["name"],
                            rec["states"]))
                walk(child, seen | {child})

        walk(root_path, {root_path})
        return out


class Node:
    """One accessible object of the program. Found by a look at the tree it carries its bus name, object path
    and place in the tree, and reads its live name, states, extents and children by direct calls; `acc`, the
    libatspi object, is looked up when first asked for."""

    def __init__(self, acc=None, app=None, path=None, index=None, role=None):
        self._acc = acc
        self._app = app
        self._path = path
        self._index = index
        self._role = role

    # --- the libatspi object -------------------------------------------------------------------------
    @property
    def acc(self):
        if self._acc is None:
            self._acc = self._app._resolve(self._path, self._index)
        return self._acc

    def _ref(self):
        """(bus, path) for direct calls, or None for an object known only through libatspi."""
        if self._app is not None and self._path is not None:
            return self._app._bus(), self._path
        return None

    def _call(self, iface, method, args=None):
        bus, path = self._ref()
        return self._app.session.a11y.call(bus, path, iface, method, args)

    @property
    def role(self):
        if self._role is None:
            if self._ref() is None:
                return self.acc.get_role_name()
            got = self._call(_ACCESSIBLE, "GetRole")
            if got is None:
                raise JourneyFailed("%s went away" % self._path)
            self._role = self._app.session.a11y.role_name(*self._ref(), got[0])
        return self._role

    @property
    def name(self):
        if self._ref() is None:
            return self.acc.get_name() or ""
        from gi.repository import GLib

        got = self._call("org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (_ACCESSIBLE, "Name")))
        if got is None:
            raise JourneyFailed("%s went away" % self._path)
        return got[0] or ""

    def states(self):
        if self._ref() is None:
            return {t.value_nick for t in self.acc.get_state_set().get_states()}
        got = self._call(_ACCESSIBLE, "GetState")
        if got is None:
            raise JourneyFailed("%s went away" % self._path)
        return self._app.session.a11y.states(got[0])

    @property
    def showing(self):
        return "showing" in self.states()

    def children(self):
        """The children still present; an object that went away meanwhile has none."""
        if self._ref() is not None:
            got = self._call(_ACCESSIBLE, "GetChildren")
            if not got:
                return []
            base = self._index if self._index is not None else None
            return [Node(app=self._app, path=p, index=None if base is None else base + (i,))
                    for i, (_, p) in enumerate(got[0])]
        out = []
        try:
            count = self.acc.get_child_count()
        except Exception:
            return out
        for i in range(max(count, 0)):
            try:
                child = self.acc.get_child_at_index(i)
            except Exception:
                continue
            if child is not None:
                out.append(Node(child))
        return out

    def extents(self):
        """(x, y, width, height) on the screen."""
        if self._ref() is not None:
            got = self._call("org.a11y.atspi.Component", "GetExtents", _uint32_variant(0))  # ATSPI_COORD_TYPE_SCREEN
            if got is None:
                raise JourneyFailed("%r has no extents (gone, or not a component)" % self)
            return tuple(got[0])
        Atspi = _atspi()
        e = self.acc.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def center(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def __repr__(self):
        try:
            return "[%s %r]" % (self.role, self.name)
        except Exception:
            return "[gone %s]" % self._path


def _uint32_variant(value):
    from gi.repository import GLib

    return GLib.Variant("(u)", (value,))


class App:
    """The running program of one session."""

    def __init__(self, session, proc, log_path):
        self.session = session
        self.proc = proc
        self.log_path = log_path
        self._root = None

    # --- finding -------------------------------------------------------------------------------------
    def root(self, timeout=15):
        """The program's application object on the accessibility bus."""
        Atspi = self.session.atspi
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self._check_running()
            desktop = Atspi.get_desktop(0)
            for i in range(max(desktop.get_child_count(), 0)):
                app = desktop.get_child_at_index(i)
                try:
                    if app is not None and app.get_process_id() == self.proc.pid:
                        app.set_cache_mask(Atspi.Cache.NONE)
                        self._root = Node(app)
                        return self._root
                except Exception:
                    continue
            time.sleep(0.05)
        raise JourneyFailed("the program did not appear on the accessibility bus within %ss" % timeout)

    def _bus(self):
        """The program's unique name on the accessibility bus."""
        return (self._root or self.root()).acc.app.bus_name

    def _resolve(self, path, index):
        """The libatspi object of a path found by a look, through its place in the tree."""
        acc = (self._root or self.root()).acc
        for i in index or ():
            acc = acc.get_child_at_index(i) if acc is not None else None
        if acc is None or acc.path != path:
            raise JourneyFailed("%s moved in the tree before it was used; look again" % path)
        return acc

    def nodes(self, showing_only=True):
        """Every accessible object below the program, depth first (only those on screen by default): one look
        at the tree."""
        root = self._root or self.root()
        return [Node(app=self, path=path, index=index)
                for path, index, _, _, _ in self.session.a11y.snapshot(self._bus(), root.acc.path, showing_only,
                                                                         roles=False, names=False)]

    def query(self, role=None, name=None, contains=None, showing_only=True):
        """The objects of that role and name (or whose name contains `contains`) in one look at the tree,
        depth first."""
        root = self._root or self.root()
        wants_name = name is not None or contains is not None
        found = []
        for path, index, r, n, _ in self.session.a11y.snapshot(self._bus(), root.acc.path, showing_only,
                                                               roles=False, names=wants_name, role=role):
            if name is not None and n != name:
                continue
            if contains is not None and (n is None or contains not in n):
                continue
            found.append(Node(app=self, path=path, index=index, role=r))
        return found

    def find(self, role=None, name=None, contains=None, timeout=10):
        """The one shown object of that role and name; waits for it up to `timeout` seconds."""
        deadline = time.monotonic() + timeout
        found = []
        while True:
            self._check_running()
            found = self.query(role, name, contains)
            if len(found) == 1:
                return found[0]
            if time.monotonic() >= deadline:
                break
            time.sleep(0.05)
        what = "%s %r" % (role or "object", name if name is not None else contains)
        if found:
            raise JourneyFailed("%d shown objects match %s: %s" % (len(found), what, found))
        raise JourneyFailed("no shown %s within %ss; shown:\n%s" % (what, timeout, self.dump()))

    def wait_text(self, text, timeout=10, role=None):
        """Waits until a shown object is named `text`."""
        return self.find(role=role, name=text, timeout=timeout)

    # Qt 6.4 gives every popup the dialog role; the toast is the one named with its text.
    TOAST_ROLE = "dialog"

    def wait_toast(self, text, timeout=10):
        """Waits until the toast shows `text`."""
        return self.find(self.TOAST_ROLE, text, timeout=timeout)

    def wait_toast_gone(self, text, timeout=10):
        self.wait_gone(self.TOAST_ROLE, text, timeout=timeout)

    def wait_gone(self, role=None, name=None, timeout=10):
        deadline = time.monotonic() + timeout
        while self.query(role, name):
            if time.monotonic() >= deadline:
                raise JourneyFailed("%s %r still shown after %ss" % (role, name, timeout))
            time.sleep(0.05)

    def wait_states(self, node, present=(), absent=(), timeout=10):
        """Waits until `node` has every state of `present` and none of `absent` (names like "showing")."""
        deadline = time.monotonic() + timeout
        while True:
            states = node.states()
            if set(present) <= states and not (set(absent) & states):
                return states
            if time.monotonic() >= deadline:
                raise JourneyFailed("%r has states %s, wanted %s without %s" % (node, sorted(states), present, absent))
            time.sleep(0.05)

    def dump(self, showing_only=True):
        """The tree as text, one object a line, for failure messages and for looking around."""
        root = self._root or self.root()
        bus = self._bus()
        a11y = self.session.a11y
        return "\n".join("%s%s %r" % ("  " * (len(index) - 1), role, name)
                         for path, index, role, name, _ in a11y.snapshot(bus, root.acc.path, showing_only))

    # --- acting --------------------------------------------------------------------------------------
    def click(self, node, button=1, mods=(), at=None):
        """A click at the centre of the object (or at the screen point `at`), through the accessibility
        registry's synthesised input, once the object stands still: a click while the page stack moves (a
        page sliding in, the splash giving way to the tab shell) is dropped by the stack, as it is for a
        user. `button`: 1 left, 3 right, 8 the mouse's back button; `mods`: held keys ("ctrl", "shift",
        "alt")."""
        x, y = at if at is not None else _still_center(node)
        Atspi = self.session.atspi
        Atspi.generate_mouse_event(x, y, "abs")
        time.sleep(0.03)
        with self._held(mods):
            if button <= 5:
                Atspi.generate_mouse_event(x, y, "b%dc" % button)
            else:
                _xtest_click(button)
            time.sleep(0.05)

    def right_click(self, node):
        self.click(node, button=3)

    def hover(self, node=None, at=None):
        """Moves the pointer over the centre of the object (or to the screen point `at`) without a click."""
        x, y = at if at is not None else node.center()
        self.session.atspi.generate_mouse_event(x, y, "abs")
        time.sleep(0.05)

    MODIFIER_MASKS = {"shift": 1, "ctrl": 4, "alt": 8}

    @contextlib.contextmanager
    def _held(self, mods):
        """Holds the modifiers named in `mods` (locked on the X server) while the block runs."""
        Atspi = self.session.atspi
        mask = 0
        for m in mods:
            mask |= self.MODIFIER_MASKS[m]
        if mask:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
            time.sleep(0.03)
        try:
            yield
        finally:
            if mask:
                Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
                time.sleep(0.03)

    def wheel(self, node, notches=1, down=True, at=None):
        """Turns the mouse wheel over the centre of the object, or at the screen point `at` (X buttons 5 down,
        4 up), a notch at a time."""
        x, y = at if at is not None else node.center()
        Atspi = self.session.atspi
        Atspi.generate_mouse_event(x, y, "abs")
        time.sleep(0.03)
        for _ in range(notches):
            Atspi.generate_mouse_event(x, y, "b5c" if down else "b4c")
            time.sleep(0.05)

    def type_text(self, text):
        Atspi = self.session.atspi
        Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)
        time.sleep(0.05)

    KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "Tab": 0xFF09, "BackSpace": 0xFF08, "Left": 0xFF51,
               "Right": 0xFF53, "Up": 0xFF52, "Down": 0xFF54, "Delete": 0xFFFF, "Menu": 0xFF67, "F5": 0xFFC2,
               "F10": 0xFFC7, "Home": 0xFF50, "End": 0xFF57, "space": 0x20, "ISO_Left_Tab": 0xFE20}

    def key(self, name, mods=()):
        """A key by its X keysym name (or a single letter), with the modifiers of `mods` held ("ctrl",
        "shift", "alt"): key("f", ("ctrl",)) is Ctrl+F."""
        Atspi = self.session.atspi
        sym = self.KEYSYMS[name] if name in self.KEYSYMS else ord(name)
        with self._held(mods):
            Atspi.generate_keyboard_event(sym, None, Atspi.KeySynthType.SYM)
            time.sleep(0.05)

    # --- outside views -------------------------------------------------------------------------------
    def window(self):
        """The shown window of the program as the X server sees it: id, x, y, width, height (physical)."""
        out = self.session.tool("window", "pelomar", capture=True)
        return json.loads(out)

    def screenshot(self, step):
        return self.session.screenshot(step)

    def close(self, timeout=15):
        """Closes the window as a window manager's close button does, and waits for the program to end;
        its exit code."""
        if self.proc.poll() is None:
            self.session.tool("close", "pelomar")
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=15):
        """Waits for the program to end by itself; its exit code."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise JourneyFailed("the program did not end within %ss" % timeout)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def _check_running(self):
        if self.proc.poll() is not None:
            raise JourneyFailed("the program ended with %s:\n%s" % (self.proc.returncode, self.log()[-4000:]))


# Every address setting of an outside service or page; a journey that does not set one gets the session's
# local server, so that no start ever reaches a public host.
SERVICE_ADDRESS_KEYS = ("quoteServiceUrl", "listingServiceUrl", "lofServiceUrl") + tuple(
    "stockExtLinkHost_" + page for page in (
        "kline_baidu", "saolei_ths", "saolei_essence", "dashi_em", "fenxi_stockstar", "zongping_ths",
        "zongping_em", "zongping_sina", "caiwu_ths"))


class Session:
    """One display, one accessibility bus, one temporary home; every process it starts it also stops.

    `services` is a local server that answers every request with an empty 200 (no quotes, an empty name
    list, an empty page): the address of each outside service and page that a journey has not set."""

    def __init__(self, build_dir, name, screen="1600x1000x24"):
        self.build_dir = os.path.abspath(build_dir)
        self.name = name
        self.out_dir = os.path.join(self.build_dir, "e2e", name)
        os.makedirs(self.out_dir, exist_ok=True)
        for f in os.listdir(self.out_dir):
            if f.endswith(".png") or f.endswith(".log"):
                os.remove(os.path.join(self.out_dir, f))
        self.tmp = tempfile.TemporaryDirectory(prefix="pelomar-e2e-")
        self.home = os.path.join(self.tmp.name, "home")
        self.runtime = os.path.join(self.tmp.name, "run")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.screen = screen
        self.xvfb = None
        self.display = None
        self.apps = []
        self.atspi = None
        self.a11y = None
        self.services = FakeHttpServer({"": (200, b"", "text/plain")})
        self._shots = 0

    # --- set-up --------------------------------------------------------------------------------------
    def __enter__(self):
        self.services.__enter__()
        self._start_display()
        env = self.base_env()
        # Services that the bus starts on demand (the accessibility bus and its registry, which synthesises
        # the input) get the bus's environment, not ours: hand them the display first.
        subprocess.run(["dbus-update-activation-environment", "DISPLAY", "XDG_RUNTIME_DIR"], env=env, check=True)
        os.environ["DISPLAY"] = self.display
        os.environ["XDG_RUNTIME_DIR"] = self.runtime
        self.atspi = _atspi()
        self.a11y = _A11yBus()
        return self

    def __exit__(self, *exc):
        for app in self.apps:
            _stop(app.proc)
        if self.xvfb is not None:
            _stop(self.xvfb)
        self.services.__exit__(None, None, None)
        self.tmp.cleanup()
        return False

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.out_dir, "xvfb.log"), "w"))
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_fd], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                raise JourneyFailed("Xvfb did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise JourneyFailed("Xvfb ended at start")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "LC_")) and k not in ("LANG", "LANGUAGE", "WAYLAND_DISPLAY")}
        env.update({
            "DISPLAY": self.display,
            "XDG_RUNTIME_DIR": self.runtime,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "TMPDIR": os.path.join(self.home, "tmp"),
            "LANG": "zh_CN.UTF-8",
        })
        return env

    # --- helpers -------------------------------------------------------------------------------------
    def path(self, *parts):
        """A path inside the temporary home."""
        return os.path.join(self.home, *parts)

    @property
    def data_file(self):
        return self.path("Documents", "stock_database.sqlite")

    def tool(self, *args, capture=False):
        exe = os.path.join(self.build_dir, "tests", "pelomar_e2e_tool")
        env = self.base_env()
        r = subprocess.run([exe] + [str(a) for a in args], env=env, capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise JourneyFailed("pelomar_e2e_tool %s failed (%s): %s" % (" ".join(map(str, args)), r.returncode,
                                                                        r.stderr.strip()))
        return r.stdout if capture else None

    def seed(self, stocks=None, notes=0, prefs=None, box=None, pref_defaults=None):
        """Writes a data source with `stocks` stocks (3 tags each) and `notes` notes, and settings.

        prefs and box map a key to a str, bool or float (for the preferences store and the key-value box);
        pref_defaults are written only under keys the preferences store does not have yet."""
        args = ["seed", self.home]
        if stocks is not None:
            args += ["--stocks", stocks]
        if notes:
            args += ["--notes", notes]
        for flag, values in (("--pref", prefs or {}), ("--box", box or {}), ("--pref-default", pref_defaults or {})):
            for k, v in values.items():
                t = "b:" + ("true" if v else "false") if isinstance(v, bool) else (
                    "r:%r" % v if isinstance(v, float) else "s:" + str(v))
                args += [flag, "%s=%s" % (k, t)]
        self.tool(*args)

    def stores(self):
        """The preferences store and the key-value box as read back whole (None for a file not written)."""
        return json.loads(self.tool("stores", self.home, capture=True))

    def clipboard(self, selection=False):
        """What the display's clipboard (with selection, the selection clipboard a mouse selection sets)
        holds: {"formats": [...], "text": ..., "image": [width, height]}."""
        return json.loads(self.tool("read-clipboard", *(["selection"] if selection else []), capture=True))

    def sql(self, query, params=()):
        """Rows of a query on the data file, read-only."""
        con = sqlite3.connect("file:%s?mode=ro" % self.data_file, uri=True)
        try:
            return con.execute(query, params).fetchall()
        finally:
            con.close()

    def screenshot(self, step):
        """Saves a PNG of the program's window as build/e2e/<journey>/NN-<step>.png."""
        self._shots += 1
        out = os.path.join(self.out_dir, "%02d-%s.png" % (self._shots, step))
        try:
            self.tool("shot", out, "pelomar")
        except JourneyFailed:
            self.tool("shot", out)  # no window: the whole screen
        return out

    def colour_share(self, png, colour):
        """The share (0 to 1) of the picture's pixels that have exactly `colour` ("#rrggbb")."""
        return float(self.tool("share", png, colour, capture=True))

    def ink(self, png, rect):
        """(x, y, width, height) in the picture of what stands out from the ground of `rect` (x, y, width,
        height in the picture): the text drawn there; None when nothing does."""
        box = json.loads(self.tool("ink", png, *rect, capture=True))
        return None if box is None else (box["x"], box["y"], box["width"], box["height"])

    def ground(self, png, rect):
        """The most frequent colour ("#rrggbb") of `rect` (x, y, width, height in the picture)."""
        return self.tool("ground", png, *rect, capture=True).strip()

    def colour_runs(self, png, colour, least, rect):
        """[(x, y, width)] of the runs of at least `least` pixels of exactly `colour` on one line within `rect`
        (x, y, width, height in the picture), top first: the underlines of links drawn in that colour."""
        runs = json.loads(self.tool("runs", png, colour, least, *rect, capture=True))
        return [(r["x"], r["y"], r["width"]) for r in runs]

    def wait_colour(self, colour, share, step, timeout=15):
        """Takes pictures of the window until at least `share` of it is `colour`; returns the last one."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot(step)
            seen = self.colour_share(shot, colour)
            if seen >= share:
                return shot
            if time.monotonic() >= deadline:
                raise JourneyFailed("%s covers %.1f %% of %s, wanted %.0f %%" % (colour, seen * 100, shot, share * 100))
            os.remove(shot)
            self._shots -= 1
            time.sleep(0.3)

    def program_env(self, lang="zh_CN.UTF-8", extra=None):
        env = self.base_env()
        env.update({
            "LANG": lang,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            # Qt's messages go to the program's log, never to the journal.
            "QT_FORCE_STDERR_LOGGING": "1",
        })
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env.update(extra or {})
        return env

    def start(self, *args, lang="zh_CN.UTF-8", env=None, wait=True):
        """Starts build/pelomar; with wait, returns once its window is on the accessibility bus and has the
        keyboard focus."""
        for d in ("Documents", "Downloads", "tmp", ".config"):
            os.makedirs(self.path(d), exist_ok=True)
        self.seed(pref_defaults={k: self.services.url for k in SERVICE_ADDRESS_KEYS})
        index = len(self.apps) + 1
        log_path = os.path.join(self.out_dir, "pelomar-%d.log" % index)
        log = open(log_path, "w")
        proc = subprocess.Popen([os.path.join(self.build_dir, "pelomar")] + list(args), env=self.program_env(lang, env),
                                stdout=log, stderr=subprocess.STDOUT, cwd=self.home)
        app = App(self, proc, log_path)
        self.apps.append(app)
        if wait:
            frame = app.find("frame", "pelomar", timeout=30)
            app.wait_states(frame, present=("active",), timeout=30)
        return app

    def run_second(self, *args, lang="zh_CN.UTF-8", timeout=15):
        """Runs a second start of the program (which hands its links to the running one) to its end."""
        r = subprocess.run([os.path.join(self.build_dir, "pelomar")] + list(args), env=self.program_env(lang),
                           capture_output=True, text=True, timeout=timeout, cwd=self.home)
        return r.returncode, r.stdout + r.stderr


def _stop(proc):
    if proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class FakeHttpServer:
    """A local HTTP server on 127.0.0.1 answering from a table: path prefix -> (status, body bytes, type).

    The answers may change while it runs; `requests` lists every path asked for."""

    def __init__(self, answers=None):
        self.answers = dict(answers or {})
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                for prefix, (status, body, ctype) in sorted(server.answers.items(), key=lambda a: -len(a[0])):
                    if self.path.startswith(prefix):
                        self.send_response(status)
                        self.send_header("Content-Type", ctype)
                        self.send_header("Content-Length", str(len(body)))
                        self.end_headers()
                        self.wfile.write(body)
                        return
                self.send_error(404)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()
        return False



def _xtest_click(button):
    """A click of a pointer button that the accessibility registry does not synthesise (8, the back button)
    through the X server's test extension, where the pointer is."""
    import ctypes
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise JourneyFailed("cannot open the display for a test click")
    try:
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeButtonEvent(display, button, 1, 0)
        x11.XFlush(display)
        time.sleep(0.03)
        xtst.XTestFakeButtonEvent(display, button, 0, 0)
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay(display)


def _still_center(node, limit=5):
    """The object's centre once it was the same for three looks in a row (a page transition, 300 ms, can
    stand still for one look before it starts), or after `limit` seconds."""
    seen = [None, None]
    end = time.monotonic() + limit
    while True:
        here = node.center()
        if seen[0] == seen[1] == here or time.monotonic() >= end:
            return here
        seen = [seen[1], here]
        time.sleep(0.1)


def settled(app, role=None, name=None, contains=None, timeout=10):
    """The one shown object once a page transition, a sheet's entry or a slide has stopped moving it."""
    node = app.find(role, name, contains=contains, timeout=timeout)
    # Still for two looks in a row: a page transition (300 ms) can stand still for one look before it
    # starts, and a click while the page stack moves is dropped.
    seen = [None, None]
    end = time.monotonic() + 5
    while not (seen[0] == seen[1] == node.center()) and time.monotonic() < end:
        seen = [seen[1], node.center()]
        time.sleep(0.15)
    return node

def focus_by_tab(app, role=None, name=None, contains=None, limit=40):
    """Presses Tab until the one shown object of that role and name has the keyboard focus; returns it."""
    for _ in range(limit):
        node = app.query(role, name, contains=contains)
        if node and "focused" in node[0].states():
            return node[0]
        app.key("Tab")
    raise AssertionError("Tab never reached %r:\n%s" % (name or contains, app.dump()))

def run(journey, screen="1600x1000x24"):
    """The main of a journey file: `run(function_of_session)`. Exits 0 when the journey passes."""
    _private_bus()
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(os.path.dirname(__file__), "..", "..", "build"))
    args = parser.parse_args()
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    started = time.monotonic()
    with Session(args.build_dir, name, screen) as session:
        try:
            journey(session)
            session.screenshot("end")
        except Exception as e:
            with contextlib.suppress(Exception):
                print("screenshot:", session.screenshot("failure"))
            traceback.print_exc()
            for app in session.apps:
                with contextlib.suppress(Exception):
                    print("--- %s\n%s" % (app.log_path, app.log()[-3000:]))
            print("%s: FAILED (%s)" % (name, e))
            sys.exit(1)
    print("%s: passed in %.1f s" % (name, time.monotonic() - started))
