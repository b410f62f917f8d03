"""Helpers of the stock-editor journeys: full quote records, the A-share name list, an outside page with a
pop-up link, a stand-in for the desktop browser, and waits for moving pages."""

import json
import os
import stat
import time

from pelomar_e2e import settled

LISTING_PATH = "/quotes_service/api/json_v2.php/Market_Center.getHQNodeData"


def quote_record(symbol, name, price, pe="", cap="", pb=""):
    """One record of the quote service: the price at field 3, P/E TTM at 39, market value at 45, P/B at 46."""
    fields = [""] * 60
    fields[0] = "1"
    fields[1] = name
    fields[2] = symbol[2:]
    fields[3] = price
    fields[39] = pe
    fields[45] = cap
    fields[46] = pb
    return 'v_%s="%s";\n' % (symbol, "~".join(fields))


def quote_body(*records):
    return "".join(records).encode("gbk")


def listing_body(pairs):
    """One page of the A-share name list: fewer than 100 entries, so it is the last one."""
    return json.dumps([{"symbol": "sh" + code, "code": code, "name": name} for code, name in pairs],
                      ensure_ascii=False).encode("utf-8")


def outside_page(title):
    """An outside page that shows the code of its address and offers a link that opens a new window."""
    return ("""<!DOCTYPE html><html><head><meta charset="utf-8"><title>%s</title></head><body>
<h1 id="code">?</h1>
<p><a id="popup" href="/popup-target" target="_blank" style="font-size:40px">popup-link</a></p>
<script>
var code = new URLSearchParams(location.search).get("code") || "";
document.getElementById("code").textContent = "code-" + code;
</script></body></html>""" % title).encode("utf-8")


def fake_browser(session):
    """A folder for PATH whose xdg-open writes each address it gets into a file, as a desktop browser would
    be handed it; returns (folder, file of addresses)."""
    folder = session.path("fakebin")
    os.makedirs(folder, exist_ok=True)
    record = session.path("browser-opened.txt")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % record)
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return folder, record


def wait_until(what, check, timeout=10):
    """Waits until check() is true; fails naming `what`."""
    end = time.monotonic() + timeout
    while True:
        got = check()
        if got:
            return got
        assert time.monotonic() < end, "timed out waiting for " + what
        time.sleep(0.05)


def app_bar_texts(app):
    """The texts of the shown app bar's labels (title, then the price below it), icon glyphs left out."""
    bars = app.query("tool bar")
    assert len(bars) == 1, bars
    return [c.name for c in bars[0].children() if c.role == "label" and c.showing and c.name and ord(c.name[0]) < 0xE000]


def wait_title(app, *texts, timeout=10):
    """Waits until the app bar shows exactly these texts."""
    return wait_until("the app bar %r" % (texts,), lambda: app_bar_texts(app) == list(texts), timeout)


def scroll_to(app, role, name, timeout=10):
    """Turns the mouse wheel over the page until the object is shown; the object."""
    Atspi = app.session.atspi
    end = time.monotonic() + timeout
    while True:
        found = app.query(role, name, showing_only=False)
        if len(found) == 1:
            node = found[0]
            x, y, w, h = node.extents()
            wx, wy, ww, wh = app.query("frame", "pelomar")[0].extents()
            # Fully inside the window, clear of the app bar and the bottom bar.
            if node.showing and y >= wy + 60 and y + h <= wy + wh - 60:
                node = settled(app, role, name)
                x, y, w, h = node.extents()
                if y >= wy + 60 and y + h <= wy + wh - 60:
                    return node
            direction = "b5c" if y + h > wy + wh - 60 else "b4c"
        else:
            direction = "b5c"
        assert time.monotonic() < end, "cannot scroll to %s %r: %r\n%s" % (
            role, name, [(n, n.showing, n.extents()) for n in found], app.dump())
        wx, wy, ww, wh = app.query("frame", "pelomar")[0].extents()
        # A slow drag on the page's left margin, where no field is: up to see what is below, down for above.
        x0, y0 = wx + 40, wy + wh // 2
        dy = -200 if direction == "b5c" else 200
        Atspi.generate_mouse_event(x0, y0, "abs")
        time.sleep(0.03)
        Atspi.generate_mouse_event(x0, y0, "b1p")
        for i in range(1, 11):
            time.sleep(0.03)
            Atspi.generate_mouse_event(x0, y0 + dy * i // 10, "abs")
        time.sleep(0.2)  # a pause before the release leaves no flick behind
        Atspi.generate_mouse_event(x0, y0 + dy, "b1r")
        time.sleep(0.15)


def click_in_page(app, node):
    """Clicks an object inside the web view. The view reports its page's places as if it began at the top of
    the window, not below the app bar, so the app bar's height is added."""
    doc = app.find("document web")
    bar = app.find("tool bar")
    x, y = node.center()
    bx, by, bw, bh = bar.extents()
    dy = by + bh - doc.extents()[1]
    Atspi = app.session.atspi
    Atspi.generate_mouse_event(x, y + dy, "abs")
    time.sleep(0.03)
    Atspi.generate_mouse_event(x, y + dy, "b1c")
    time.sleep(0.05)
