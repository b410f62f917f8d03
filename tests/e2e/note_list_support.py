"""Helpers of the notes-list journeys: notes with tags and asset lines written into the seeded file."""

import sqlite3
import time

# Titles in the order the list shows them: pinned first, then the newest edit.
NOTES = [
    # id, title, body, pinned, collected, edit time, tags, assets (name, buy, sell)
    (1, "Alpha plan", "buy the dip on weak days", 0, 0, 1000, ["X"], [("Fund A", "100", "120"), ("Fund B", "5", "1")]),
    (2, "beta idea", "", 0, 1, 3000, ["X", "Y"], []),
    (3, "Gamma", "a pinned note whose body runs on long enough to be cut at the end of its second line in the "
                 "list, as long bodies are", 1, 0, 2000, [], [("A rather long asset name to be cut", "", None)]),
]
ORDER = ["Gamma", "beta idea", "Alpha plan"]


def add_notes(session, notes=NOTES, created=1704103200):
    """Writes the notes, their tags and asset lines into the seeded data file before the program starts."""
    con = sqlite3.connect(session.data_file)
    try:
        tag_ids = {}
        for note_id, title, body, top, collect, edited, tags, assets in notes:
            content = '[{"insert":"%s\\n"}]' % body if body else None
            con.execute("INSERT INTO note_items (id, title, content, op_top, op_collect, created_at, update_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)", (note_id, title, content, top, collect, created, edited))
            for tag in tags:
                if tag not in tag_ids:
                    tag_ids[tag] = con.execute("INSERT INTO note_item_tags (name) VALUES (?)", (tag,)).lastrowid
                con.execute("INSERT INTO note_tags (note_id, tag_id) VALUES (?, ?)", (note_id, tag_ids[tag]))
            for name, buy, sell in assets:
                con.execute("INSERT INTO note_assets (note_id, name, buy_amount, sell_amount) VALUES (?, ?, ?, ?)",
                            (note_id, name, buy, sell))
        con.commit()
    finally:
        con.close()


def click_at(app, x, y):
    """A left click at a point of the screen (empty space that no object of the tree covers)."""
    Atspi = app.session.atspi
    Atspi.generate_mouse_event(x, y, "abs")
    time.sleep(0.03)
    Atspi.generate_mouse_event(x, y, "b1c")
    time.sleep(0.05)


def note_cell(app, title, timeout=10):
    return app.find("push button", title, timeout=timeout)


def shown_order(app, titles):
    """The titles of the shown notes among `titles`, top first."""
    found = []
    for t in titles:
        nodes = app.query("push button", t)
        if nodes:
            found.append((nodes[0].center()[1], t))
    return [t for _, t in sorted(found)]


def wait_order(app, titles, expected, timeout=10):
    end = time.monotonic() + timeout
    while True:
        got = shown_order(app, titles)
        if got == expected:
            return
        assert time.monotonic() < end, "notes shown %r, expected %r" % (got, expected)
        time.sleep(0.05)
