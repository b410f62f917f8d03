"""A long stock list scrolled to its end and back: every row shown reads as its own stock (name, code and check
box), the multi-select marks only the stocks chosen wherever they are, a swipe action on a row far down
acts on that row's stock, and Down and Up move the focus row by row past the rows shown, the list scrolling
with it."""

import re
import time

from pelomar_e2e import run, FakeHttpServer, JourneyFailed
from stock_list_support import cell, drag, long_press, row_boxes, wait_list_still, wait_no_row_boxes, wait_sql

COUNT = 30


def shown_rows(app):
    """{stock number: check box checked or None without one} of the rows shown, each row checked to read as
    one stock: its name and code agree, and its check box (in multi-select) is named after it."""
    frame = app.query("frame", "pelomar")[0].extents()
    # The header (search, chips, tag bar) floats over the list: a row under it is not shown.
    header_bottom = max((y + h for x, y, w, h in (n.extents() for n in app.query("page tab list"))),
                        default=frame[1] + 50)
    rows = {}
    for node in app.query("push button"):
        m = re.match(r"^股票(\d+) (.*)$", node.name)
        if not m:
            continue
        x, y, w, h = node.extents()
        if y < header_bottom or y + h > frame[1] + frame[3] - 60:
            continue  # under the header or the bottom bar
        number = int(m.group(1))
        assert "%d" % (600000 + number) in m.group(2), "row %r shows another stock's code" % node.name
        rows[number] = (y, h)
    checks = {}
    for box in row_boxes(app) or []:
        m = re.match(r"^股票(\d+)$", box.name)
        assert m, box
        checks[box.center()[1]] = (int(m.group(1)), "checked" in box.states())
    out = {}
    for number, (y, h) in rows.items():
        inside = [v for cy, v in checks.items() if y <= cy <= y + h]
        if not checks:
            out[number] = None
            continue
        assert len(inside) == 1, (number, inside)
        assert inside[0][0] == number, "the row of 股票%d holds the check box of 股票%d" % (number, inside[0][0])
        out[number] = inside[0][1]
    return out


def scroll_until(app, number, down):
    """Turns the wheel over the list until the row of the stock shows clear of the header and bottom bar."""
    end = time.monotonic() + 30
    frame = app.query("frame", "pelomar")[0].extents()
    at = (frame[0] + frame[2] // 2, frame[1] + frame[3] // 2)
    while True:
        wait_list_still(app)
        rows = shown_rows(app)
        if number in rows:
            return rows
        assert time.monotonic() < end, "股票%d not reached:\n%s" % (number, app.dump())
        app.wheel(None, notches=6, down=down, at=at)


def focused_rows(app):
    """The numbers of the stocks whose rows have the focus (one, or none while it moves)."""
    found = set()
    for node in app.query("push button"):
        try:
            m = re.match(r"^股票(\d+) ", node.name)
            if m and "focused" in node.states():
                found.add(int(m.group(1)))
        except JourneyFailed:
            continue  # a row put aside by the list meanwhile
    return found


def focus_top_row(app, limit=60):
    """Presses Tab until the topmost row clear of the header has the focus; its stock's number."""
    for _ in range(limit):
        top = min(shown_rows(app), key=lambda n: cell(app, "股票%d" % n).extents()[1])
        if focused_rows(app) == {top}:
            return top
        app.key("Tab")
    raise AssertionError("Tab never reached the top row:\n%s" % app.dump())


def settled_list(app, timeout=10):
    """The list standing still, after the rows that it put aside while it moved have gone."""
    end = time.monotonic() + timeout
    while True:
        try:
            wait_list_still(app)
            return
        except JourneyFailed:
            assert time.monotonic() < end, "the list never stood still:\n%s" % app.dump()


def wait_focus_moved(app, before, timeout=10):
    """The number of the one row that has the focus once it has left the row of `before`."""
    end = time.monotonic() + timeout
    while len(now := focused_rows(app)) != 1 or before in now:
        assert time.monotonic() < end, "the focus is on %r, not moved from 股票%d:\n%s" % (now, before, app.dump())
        time.sleep(0.05)
    return now.pop()


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=COUNT, prefs={"quoteServiceUrl": srv.url})
        app = s.start()
        # Newest edit first: the top rows are the last seeded stocks.
        top = COUNT - 2
        long_press(app, cell(app, "股票%d" % top))
        app.find("check box", "股票%d" % top)
        app.click(cell(app, "股票%d" % (top - 1)))
        time.sleep(0.3)
        chosen = {top, top - 1}
        rows = shown_rows(app)
        assert {n for n, c in rows.items() if c} == chosen & set(rows), rows

        rows = scroll_until(app, 0, down=True)
        assert not any(rows.values()), "rows far down show as chosen: %r" % rows
        app.click(cell(app, "股票1"))
        chosen.add(1)
        time.sleep(0.3)
        rows = shown_rows(app)
        assert {n for n, c in rows.items() if c} == chosen & set(rows), rows
        s.screenshot("far-rows-selected")

        rows = scroll_until(app, top, down=False)
        assert {n for n, c in rows.items() if c} == chosen & set(rows), rows
        app.click(app.find("push button", "返回"))
        wait_no_row_boxes(app)

        rows = scroll_until(app, 2, down=True)
        assert all(c is None for c in rows.values()), rows
        drag(app, cell(app, "股票2"), -700)
        app.click(app.find("push button", "置顶"))
        wait_sql(s, "SELECT name FROM stock_items WHERE op_top = 1", [("股票2",)])

        # By keys (the list scrolled near its end): Tab to the top row shown, then Up past the rows shown and
        # Down back: the list scrolls so that the row with the focus shows clear of the header and the bottom
        # bar, one row further at each press.
        settled_list(app)
        first = focus_top_row(app)
        seen = [first]
        for key in ["Up"] * 12 + ["Down"] * 12:
            app.key(key)
            number = wait_focus_moved(app, seen[-1])
            settled_list(app)
            assert number in shown_rows(app), "the focused row 股票%d is not shown:\n%s" % (number, app.dump())
            seen.append(number)
        assert seen[12:] == list(reversed(seen[:13])), seen
        assert len(set(seen)) == 13, seen
        s.screenshot("far-rows-by-keys")


run(journey)
