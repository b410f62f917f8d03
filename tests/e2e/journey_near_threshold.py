"""The near threshold on the settings page decides a stock's near state at the next refresh: a price 5 % above
the buy point is not near at 3 %, near once 6 % is chosen (the row shows it and stores it), and no longer near
at 4 %."""

from pelomar_e2e import run, FakeHttpServer, settled
from stock_list_support import cell, quote_answer, wait_sql
from stock_edit_support import wait_until

NEAR_BUY = 1  # the row's price condition: near its buy point
STATUS = "SELECT c_price_condition FROM stock_items WHERE code = 'sh600000'"


def choose_near(app, current, wanted):
    app.click(app.find("push button", "更多"))
    app.click(settled(app, "list item", "设置"))
    app.click(settled(app, "list item", "临近买卖点 %s" % current))
    app.click(settled(app, "list item", wanted))
    settled(app, "list item", "临近买卖点 %s" % wanted)
    app.click(app.find("push button", "返回"))
    # Back in the drawer, which steps aside with Escape.
    settled(app, "list item", "设置")
    app.key("Escape")
    settled(app, "push button", "刷新")


def journey(s):
    # The seeded first stock buys at 9.5; the service answers 10.00, 5 % above it.
    with FakeHttpServer({"/q=": (200, quote_answer({"sh600000": ("股票0", "10.00")}), "text/plain")}) as srv:
        s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url})
        app = s.start()
        cell(app, "股票0")
        wait_sql(s, "SELECT current_price FROM stock_items WHERE code = 'sh600000'", [("10.00",)])
        wait_until("the start's refresh", lambda: srv.requests)
        app.click(app.find("push button", "刷新"))
        wait_until("a second refresh", lambda: len(srv.requests) >= 2)
        wait_sql(s, STATUS, [(0,)])
        assert not app.query(contains="价格:临近"), app.dump()

        choose_near(app, "3%", "6%")
        asked = len(srv.requests)
        app.click(app.find("push button", "刷新"))
        wait_until("the refresh at 6 %", lambda: len(srv.requests) > asked)
        wait_sql(s, STATUS, [(NEAR_BUY,)])
        app.find(contains="价格:临近")
        s.screenshot("near-at-6")

        choose_near(app, "6%", "4%")
        asked = len(srv.requests)
        app.click(app.find("push button", "刷新"))
        wait_until("the refresh at 4 %", lambda: len(srv.requests) > asked)
        wait_sql(s, STATUS, [(0,)])
        wait_until("the near mark gone", lambda: not app.query(contains="价格:临近"))
        assert app.close() == 0
        assert abs(s.stores()["preferences"]["nearBSPoint"] - 0.04) < 1e-12


run(journey)
