"""Helpers of the stock-list journeys: seeded rows made distinct, quote answers, drags and long presses."""

import sqlite3
import time


def prepare_rows(session, updates):
    """Writes column values into the seeded data file before the program starts: {id: {column: value}}."""
    con = sqlite3.connect(session.data_file)
    try:
        for row_id, columns in updates.items():
            sets = ", ".join('"%s" = ?' % c for c in columns)
            con.execute("UPDATE stock_items SET %s WHERE id = ?" % sets, list(columns.values()) + [row_id])
        con.commit()
    finally:
        con.close()


def quote_answer(quotes):
    """A quote-service answer (GBK) for {symbol: (name, price)}."""
    text = "".join('v_%s="1~%s~%s~%s~0~0";\n' % (sym, name, sym[2:], price) for sym, (name, price) in quotes.items())
    return text.encode("gbk")


def drag(app, node, dx, dy=0, steps=12):
    """Presses at the object's centre, moves by (dx, dy) in steps and releases."""
    Atspi = app.session.atspi
    x, y = node.center()
    Atspi.generate_mouse_event(x, y, "abs")
    time.sleep(0.03)
    Atspi.generate_mouse_event(x, y, "b1p")
    for i in range(1, steps + 1):
        time.sleep(0.02)
        Atspi.generate_mouse_event(int(x + dx * i / steps), int(y + dy * i / steps), "abs")
    time.sleep(0.05)
    Atspi.generate_mouse_event(int(x + dx), int(y + dy), "b1r")
    time.sleep(0.3)


def long_press(app, node, seconds=1.2):
    Atspi = app.session.atspi
    x, y = node.center()
    Atspi.generate_mouse_event(x, y, "abs")
    time.sleep(0.03)
    Atspi.generate_mouse_event(x, y, "b1p")
    time.sleep(seconds)
    Atspi.generate_mouse_event(x, y, "b1r")
    time.sleep(0.2)


def cell(app, name, timeout=10):
    """The cell whose accessible name starts with the stock's display name."""
    return app.find(contains=name + " ", timeout=timeout)


def cell_labels(app, name):
    """The texts of the labels inside the stock's cell, top to bottom and left to right: the cell's own name
    carries only the stock's name and code, so what a row shows is read from the labels within it."""
    x, y, w, h = cell(app, name).extents()
    inside = []
    for n in app.query("label"):
        cx, cy = n.center()
        if x <= cx <= x + w and y <= cy <= y + h and n.name:
            inside.append((n.extents()[1], n.extents()[0], n.name))
    return [t for _, _, t in sorted(inside)]


def wait_cell_labels(app, name, check, what, timeout=10):
    """Waits until check(labels of the stock's cell) holds; fails naming `what` with the labels seen."""
    end = time.monotonic() + timeout
    while not check(seen := cell_labels(app, name)):
        assert time.monotonic() < end, "%s: the cell of %s shows %r" % (what, name, seen)
        time.sleep(0.05)
    return seen


def cell_order(app, names):
    """The given stocks' display names ordered as the list shows them, top first."""
    found = [(cell(app, n).center()[1], n) for n in names]
    return [n for _, n in sorted(found)]


def wait_sql(session, query, expected, timeout=10):
    end = time.monotonic() + timeout
    while True:
        got = session.sql(query)
        if got == expected or time.monotonic() > end:
            assert got == expected, "%s: %r, expected %r" % (query, got, expected)
            return
        time.sleep(0.1)


def wait_gone_contains(app, text, timeout=10):
    """Waits until no shown object's name contains `text`."""
    end = time.monotonic() + timeout
    while app.query(contains=text):
        assert time.monotonic() < end, "%r still shown" % text
        time.sleep(0.05)


def selector(app, name, timeout=10):
    """A drop-down button of the header by its shown text."""
    return app.find("push button", name, timeout=timeout)


def cell_extents(app):
    """The extents of the list's cells shown (each named with its stock's code)."""
    return [n.extents() for n in app.query("push button") if " sh" in n.name or " sz" in n.name]


def wait_list_still(app, timeout=10):
    """Waits until the list's cells stand still: the same extents in two looks 0.1 s apart (a wheel or flick
    scrolls on for a while, and a look at a moving list pairs cells and boxes from different moments)."""
    end = time.monotonic() + timeout
    seen = cell_extents(app)
    while True:
        time.sleep(0.1)
        now = cell_extents(app)
        if now and now == seen:
            return now
        assert time.monotonic() < end, "the list did not stand still"
        seen = now


def row_boxes(app):
    """The check boxes of the rows shown (their own in multi-select), whatever their names: those inside a
    cell and below the header, which floats over the list with its condition chips (check boxes too).
    None when no cell is shown."""
    bars = [n.extents() for n in app.query("page tab list")]
    header_bottom = max((y + h for x, y, w, h in bars), default=0)
    cells = cell_extents(app)

    def inside(box):
        cx, cy = box.center()
        return cy > header_bottom and any(x <= cx <= x + w and y <= cy <= y + h for x, y, w, h in cells)
    if not cells:
        return None
    return [b for b in app.query("check box") if inside(b)]


def wait_no_row_boxes(app, timeout=10):
    """Waits until rows are shown and none shows its multi-select check box."""
    end = time.monotonic() + timeout
    while True:
        boxes = row_boxes(app)
        if boxes == []:
            return
        assert time.monotonic() < end, "no rows, or rows still with check boxes %r:\n%s" % (boxes, app.dump())
        time.sleep(0.05)


def wait_rows_below_header(app, tag="短期", timeout=10):
    """Waits until the list's top row stands wholly below the header (its tag bar holds `tag`)."""
    def clear():
        x, y, w, h = app.find("page tab", tag).extents()
        tops = [y for x, y, w, h in cell_extents(app)]
        return tops and min(tops) >= y + h
    end = time.monotonic() + timeout
    while not clear():
        assert time.monotonic() < end, "the top row is not below the header:\n" + app.dump()
        time.sleep(0.05)
