"""The application library in a host that is not a Qt program, as the Windows program is one: a plain X11
window of the host's and the GLib main loop (build/tests/pelomar_foreign_host). The engine makes the
application object, draws the home screen inside the host's window (its only child, over the whole window,
the host's own ground nowhere left), reports its first frame once it is drawn, takes a click, takes a link
handed over by a second start, asks the host to close its window when the app is left from inside, and goes
with the view before the host's window when the window is closed.

The view in a host's window is not a top-level window, so it is not on the accessibility bus: the pictures
of the program's own window (the same library, its view a top-level window) stand for what must be seen,
and its accessible tree gives the place of the tab clicked."""

import json
import os
import re
import subprocess
import time

from pelomar_e2e import JourneyFailed, run

HOST_GROUND = "#ff00ff"
SAME_TOLERANCE = 24  # per channel: the two windows draw the same scene, the text's anti-aliasing may differ
SAME_SHARE = 0.98


def host_exe(s):
    exe = os.path.join(s.build_dir, "tests", "pelomar_foreign_host")
    if not os.path.exists(exe):
        raise JourneyFailed("%s is not built (scripts/setup installs the GLib and X11 headers)" % exe)
    return exe


def wait_line(path, pattern, proc, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(path, encoding="utf-8", errors="replace") as f:
            m = re.search(pattern, f.read(), re.M)
        if m:
            return m
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    with open(path, encoding="utf-8", errors="replace") as f:
        raise JourneyFailed("no line /%s/ from the host (ended: %s):\n%s" % (pattern, proc.poll(), f.read()[-3000:]))


def same(s, a, b):
    return float(s.tool("same", a, b, SAME_TOLERANCE, capture=True))


def pointer_away(s, window):
    """The pointer over the empty part of the list, where it lights up nothing (a tab under it would)."""
    s.atspi.generate_mouse_event(window["x"] + window["width"] // 2, window["y"] + window["height"] * 3 // 4, "abs")
    time.sleep(0.05)


ALT_L_KEYCODE = 64  # Xvfb's keymap


def alt_back(s):
    """Alt+Left, the back key, to the window under the pointer (no window manager: the focus follows it)."""
    Atspi = s.atspi
    Atspi.generate_keyboard_event(ALT_L_KEYCODE, None, Atspi.KeySynthType.PRESS)
    time.sleep(0.03)
    Atspi.generate_keyboard_event(0xFF51, None, Atspi.KeySynthType.SYM)
    time.sleep(0.03)
    Atspi.generate_keyboard_event(ALT_L_KEYCODE, None, Atspi.KeySynthType.RELEASE)
    time.sleep(0.05)


def steady(s, step, timeout=10):
    """A picture of the window once two in a row are the same (a page transition or a list's load done)."""
    deadline = time.monotonic() + timeout
    last = s.screenshot(step)
    while time.monotonic() < deadline:
        time.sleep(0.2)
        shot = s.screenshot(step)
        if same(s, last, shot) >= 0.999:
            os.remove(last)
            return shot
        os.remove(last)
        last = shot
    raise JourneyFailed("the window did not stand still for %s" % step)


def wait_picture(s, like, step, timeout=10):
    """Pictures of the host's window until one shows what `like` shows; returns it."""
    deadline = time.monotonic() + timeout
    while True:
        shot = s.screenshot(step)
        share = same(s, shot, like)
        if share >= SAME_SHARE:
            return shot
        if time.monotonic() >= deadline:
            raise JourneyFailed("%s matches %s in %.1f %% of its pixels, wanted %.0f %%"
                                % (shot, like, share * 100, SAME_SHARE * 100))
        os.remove(shot)
        s._shots -= 1
        time.sleep(0.2)


def journey(s):
    s.seed(stocks=3)

    # The program's own window: the pictures to compare with, and where the notes tab is.
    program = s.start()
    stock_tab = program.find("push button", "股票")
    note_tab = program.find("push button", "笔记")
    program.find("page tab", "股票")
    window = program.window()
    pointer_away(s, window)
    home = steady(s, "program-home")
    tab_x, tab_y = note_tab.center()
    program.click(note_tab)
    program.find("page tab", "笔记")
    program.wait_gone("page tab", "股票")
    pointer_away(s, window)
    notes = steady(s, "program-notes")
    assert same(s, home, notes) < SAME_SHARE, "the notes page looks like the stock list"
    program.click(stock_tab)
    program.find("page tab", "股票")
    assert program.close() == 0

    # The host: the engine makes the application object, the view is the host window's child.
    exe = host_exe(s)
    log_path = os.path.join(s.out_dir, "host-1.log")
    proc = subprocess.Popen([exe], env=s.program_env(), stdout=open(log_path, "w"), stderr=subprocess.STDOUT,
                            cwd=s.home)
    try:
        view = int(wait_line(log_path, r"^host: view 0x([0-9a-f]+) in window", proc).group(1), 16)
        ground = float(wait_line(log_path, r"^host: first frame, ground showing ([0-9.\-]+)$", proc).group(1))
        # The callback came on a drawn frame: the view covers the host's ground at that moment already.
        assert 0 <= ground < 0.01, "the first frame left %.1f %% of the host's window undrawn" % (ground * 100)

        host = json.loads(s.tool("window", "pelomar", capture=True))
        assert (host["x"], host["y"], host["width"], host["height"]) == (
            window["x"], window["y"], window["width"], window["height"]), (host, window)
        tree = json.loads(s.tool("tree", "pelomar", capture=True))
        shown = [w for w in tree if w["viewable"]]
        assert len(shown) == 1 and shown[0]["id"] == view, tree
        assert shown[0]["parent"] == host["id"], tree
        assert (shown[0]["x"], shown[0]["y"], shown[0]["width"], shown[0]["height"]) == (
            0, 0, host["width"], host["height"]), tree

        # The home screen, drawn inside the host's window as in the program's own.
        pointer_away(s, host)
        shot = wait_picture(s, home, "host-home")
        assert s.colour_share(shot, HOST_GROUND) == 0, "the host's ground shows in %s" % shot

        # A click on the notes tab reaches the view.
        s.atspi.generate_mouse_event(host["x"] + tab_x - window["x"], host["y"] + tab_y - window["y"], "abs")
        time.sleep(0.05)
        s.atspi.generate_mouse_event(host["x"] + tab_x - window["x"], host["y"] + tab_y - window["y"], "b1c")
        pointer_away(s, host)
        wait_picture(s, notes, "host-notes")

        # A second start of the host hands its link to the running one and ends; "/tabs" brings the stock list.
        r = subprocess.run([exe, "pelomar://open#/tabs"], env=s.program_env(), capture_output=True, text=True,
                           timeout=30, cwd=s.home)
        assert r.returncode == 0, "the second start ended with %s: %s" % (r.returncode, r.stdout + r.stderr)
        assert "host: links handed over" in r.stdout, r.stdout + r.stderr
        assert "host: view" not in r.stdout, r.stdout
        wait_picture(s, home, "host-link")
        assert proc.poll() is None

        # The host's window made smaller: the host fits the view to it, and the view draws all of it.
        s.tool("resize", "pelomar", 1000, 600)
        wait_line(log_path, r"^host: resized to 1000x600$", proc)
        deadline = time.monotonic() + 10
        while True:
            child = [w for w in json.loads(s.tool("tree", "pelomar", capture=True)) if w["id"] == view]
            if child and (child[0]["width"], child[0]["height"]) == (1000, 600):
                break
            if time.monotonic() >= deadline:
                raise JourneyFailed("the view did not follow the host's window: %s" % child)
            time.sleep(0.1)
        pointer_away(s, dict(host, width=1000, height=600))
        shot = steady(s, "host-resized")
        assert s.colour_share(shot, HOST_GROUND) == 0, "the host's ground shows in %s" % shot

        # Closed as a window manager's close button does: the view goes before the host's window, exit 0.
        s.tool("close", "pelomar")
        code = proc.wait(30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    with open(log_path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    assert code == 0, "the host ended with %s:\n%s" % (code, log[-3000:])
    for line in ("host: close asked", "host: engine destroyed, children left 0", "host: closed"):
        assert line in log.splitlines(), "no line %r:\n%s" % (line, log[-3000:])
    for bad in ("XCB error", "QXcb", "Failed to create view controller", "no frame drawn"):
        assert bad not in log, "%r in the host's output:\n%s" % (bad, log[-3000:])
    assert s.sql("SELECT count(*) FROM stock_items") == [(3,)]

    # The app's own way out, the home screen's double back (Alt+Left): the engine asks
    # the host to close its window, which then goes as on its close button, exit 0.
    log_path = os.path.join(s.out_dir, "host-back.log")
    proc = subprocess.Popen([exe], env=s.program_env(), stdout=open(log_path, "w"), stderr=subprocess.STDOUT,
                            cwd=s.home)
    try:
        wait_line(log_path, r"^host: first frame", proc)
        host = json.loads(s.tool("window", "pelomar", capture=True))
        pointer_away(s, host)
        wait_picture(s, home, "host-before-back")
        alt_back(s)
        time.sleep(0.3)
        assert proc.poll() is None, "the first back press ended the host"
        alt_back(s)
        code = proc.wait(30)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    with open(log_path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    assert code == 0, "the host ended with %s:\n%s" % (code, log[-3000:])
    for line in ("host: close requested by the app", "host: engine destroyed, children left 0", "host: closed"):
        assert line in log.splitlines(), "no line %r:\n%s" % (line, log[-3000:])
    assert s.sql("SELECT count(*) FROM stock_items") == [(3,)]

    # At 125 %: the host's physical pixels are taken into the view's units; the view still covers the window.
    log_path = os.path.join(s.out_dir, "host-2.log")
    proc = subprocess.Popen([exe], env=s.program_env(extra={"QT_SCALE_FACTOR": "1.25"}), stdout=open(log_path, "w"),
                            stderr=subprocess.STDOUT, cwd=s.home)
    try:
        view = int(wait_line(log_path, r"^host: view 0x([0-9a-f]+) in window", proc).group(1), 16)
        ground = float(wait_line(log_path, r"^host: first frame, ground showing ([0-9.\-]+)$", proc).group(1))
        assert 0 <= ground < 0.01, "at 125 %% the first frame left %.1f %% of the window undrawn" % (ground * 100)
        child = [w for w in json.loads(s.tool("tree", "pelomar", capture=True)) if w["id"] == view]
        assert child and (child[0]["x"], child[0]["y"], child[0]["width"], child[0]["height"]) == (0, 0, 1280, 720), child
        s.screenshot("host-125")
        s.tool("close", "pelomar")
        assert proc.wait(30) == 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


run(journey)
