"""A mouse selection in the rich-text editor over a timestamp puts on the selection clipboard (the one a
middle click pastes) the same text that Ctrl+C puts on the clipboard: the timestamp's text, not an object
character."""

import json
import sqlite3
import time

from pelomar_e2e import run, settled

NOTE = [{"insert": "at "}, {"insert": {"timeStamp": "12:30"}}, {"insert": " ok\n"}]


def select_by_mouse(app, node):
    """Presses near the start of the node's first line and drags past its end."""
    Atspi = app.session.atspi
    x, y, w, h = node.extents()
    line = y + min(h // 2, 14)
    Atspi.generate_mouse_event(x + 2, line, "abs")
    time.sleep(0.05)
    Atspi.generate_mouse_event(x + 2, line, "b1p")
    for i in range(1, 13):
        time.sleep(0.02)
        Atspi.generate_mouse_event(x + 2 + (w - 8) * i // 12, line, "abs")
    time.sleep(0.05)
    Atspi.generate_mouse_event(x + w - 6, line, "b1r")
    time.sleep(0.3)


def wait_clipboard(s, text, selection, timeout=10):
    end = time.monotonic() + timeout
    while (held := s.clipboard(selection=selection).get("text")) != text:
        assert time.monotonic() < end, "the %s holds %r, not %r" % (
            "selection clipboard" if selection else "clipboard", held, text)
        time.sleep(0.1)


def journey(s):
    s.seed(stocks=1, prefs={"languageCodeKey": "zh", "themeCodeKey": "light"})
    con = sqlite3.connect(s.data_file)
    try:
        con.execute("UPDATE stock_items SET r_note = ? WHERE id = 1", (json.dumps(NOTE),))
        con.commit()
    finally:
        con.close()
    app = s.start(env={"PELOMAR_TRIAL_ROUTE": "/richtexttrial"})
    editor = settled(app, "text", "笔记")
    end = time.monotonic() + 10
    while not editor.acc.get_text(0, -1).startswith("at "):
        assert time.monotonic() < end, "the note is not in the editor: %r" % editor.acc.get_text(0, -1)
        time.sleep(0.1)
    select_by_mouse(app, editor)
    wait_clipboard(s, "at 12:30 ok", selection=True)
    app.key("c", ("ctrl",))
    wait_clipboard(s, "at 12:30 ok", selection=False)
    assert app.close() == 0


run(journey)
