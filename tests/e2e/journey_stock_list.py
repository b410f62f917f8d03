"""The stock list on a seeded file: its stocks shown, the search narrowing them, a sort chosen in the sort
menu and its direction turned by the arrow button, both stored and kept across a restart."""

import time

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import selector, cell, cell_order, wait_gone_contains


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=5, prefs={"quoteServiceUrl": srv.url})
        app = s.start()
        # Newest edit first: the seeded edit times grow with the number.
        for i in range(5):
            cell(app, "股票%d" % i)
        assert cell_order(app, ["股票0", "股票2", "股票4"]) == ["股票4", "股票2", "股票0"]
        s.screenshot("list")

        app.click(app.find(name="搜索"))
        app.type_text("600003")  # the code of 股票3
        cell(app, "股票3")
        wait_gone_contains(app, "股票1 ")
        assert not app.query(contains="股票4 ")
        app.click(app.find("push button", "清空"))
        for i in range(5):
            cell(app, "股票%d" % i)

        # Sorting by code: ascending, so the oldest code comes first.
        app.click(selector(app, "编辑日期"))
        app.click(app.find("menu item", "股票代码"))
        selector(app, "股票代码")
        app.find("push button", "升序")
        wait_order(app, ["股票0", "股票2", "股票4"])
        app.close()
        assert app.wait_exit() == 0

        box = s.stores()["box"]
        assert box.get("homestockSelectedSortIndexKeyV2") == 5, box
        assert box.get("homestockSortAscendingKey") is True, box
        app = s.start()
        selector(app, "股票代码")
        cell(app, "股票0")
        wait_order(app, ["股票0", "股票2", "股票4"])

        # The arrow turns the direction: the rows turn with it, and so does what is stored.
        app.click(app.find("push button", "升序"))
        app.find("push button", "降序")
        wait_order(app, ["股票4", "股票2", "股票0"])
        s.screenshot("descending")
        app.close()
        assert app.wait_exit() == 0
        box = s.stores()["box"]
        assert box.get("homestockSortAscendingKey") is False, box
        assert box.get("homestockSelectedSortIndexKeyV2") == 5, box
        app = s.start()
        selector(app, "股票代码")
        app.find("push button", "降序")
        cell(app, "股票4")
        wait_order(app, ["股票4", "股票2", "股票0"])
        app.close()
        assert app.wait_exit() == 0


def wait_order(app, names, timeout=10):
    """Waits until the list shows the stocks in this order, top first."""
    end = time.monotonic() + timeout
    while (seen := cell_order(app, names)) != names:
        assert time.monotonic() < end, "order %r, expected %r" % (seen, names)
        time.sleep(0.05)


run(journey)
