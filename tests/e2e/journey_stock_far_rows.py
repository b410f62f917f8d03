"""A long stock list scrolled to its end and back: every row shown reads as its own stock (name, code and check
box), the multi-select marks only the stocks chosen wherever they are, and a swipe action on a row far down
acts on that row's stock."""

import re
import time

from pelomar_e2e import run, FakeHttpServer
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


run(journey)
