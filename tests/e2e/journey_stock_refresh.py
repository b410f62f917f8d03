"""The refresh button: the quote service (a local fake) answers with a price at a stock's buy point; the
row takes the price and its met status, one buy message is written and the message button's dot lights.
Then the met filter: its chip keeps the met rows, and its side segment narrows them to buy or sell."""

import time

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, quote_answer, wait_gone_contains, wait_sql


def journey(s):
    # At first the prices stay above the buy point 9.5, so the silent refresh at start meets nothing.
    with FakeHttpServer({"/q=": (200, quote_answer({"sh600000": ("股票0", "10.00")}), "text/plain")}) as srv:
        s.seed(stocks=3, prefs={"quoteServiceUrl": srv.url})
        app = s.start()
        cell(app, "股票0")
        wait_sql(s, "SELECT current_price FROM stock_items WHERE code = 'sh600000'", [("10.00",)])
        # The silent refresh comes 500 ms after the first frame (the seeded price may already be 10.00).
        end = time.monotonic() + 10
        while not srv.requests and time.monotonic() < end:
            time.sleep(0.05)
        assert srv.requests and srv.requests[0].startswith("/q=sh600002,sh600001,sh600000"), srv.requests
        assert not app.query(name="1"), app.dump()

        srv.answers["/q="] = (200, quote_answer({"sh600000": ("股票0新", "9.40")}), "text/plain")
        app.click(app.find("push button", "刷新"))
        wait_sql(s, "SELECT name, current_price, c_price_condition FROM stock_items WHERE code = 'sh600000'",
                 [("股票0新", "9.40", 4)])
        wait_sql(s, "SELECT stock_code, msg_type, cond_kind, target_value FROM message_items",
                 [("sh600000", 1, 1, "9.5")])
        app.find(name="1")  # the dot of the message button, read out as the unread count
        cell(app, "股票0新")
        app.wait_text("价格:满足")  # followed by a bold red "B"
        s.screenshot("met")

        # A second refresh on the same day writes no second message.
        app.click(app.find("push button", "刷新"))
        wait_sql(s, "SELECT count(*) FROM stock_items WHERE current_price = '9.40'", [(1,)])
        assert s.sql("SELECT count(*) FROM message_items") == [(1,)]

        # A second stock reaches its sell point (15).
        srv.answers["/q="] = (200, quote_answer({"sh600000": ("股票0新", "9.40"), "sh600002": ("股票2", "15.50")}),
                              "text/plain")
        app.click(app.find("push button", "刷新"))
        wait_sql(s, "SELECT current_price FROM stock_items WHERE code = 'sh600002'", [("15.50",)])

        # The met filter keeps the met rows; its side segment, shown while the filter is on, narrows them by
        # side. Qt 6.4 drops the roles and checked states set on the chips and segments: they are read out as
        # push buttons (the segment is the one in the chip's row; the tag bar has entries of the same names),
        # and the lit side cannot be read.
        chip = app.find("push button", "满足买卖")
        assert not segment(app, chip, "卖"), app.dump()
        app.click(chip)
        wait_gone_contains(app, "股票1 ")
        cell(app, "股票0新")
        cell(app, "股票2")
        app.click(segment(app, chip, "卖", wait=True))
        wait_gone_contains(app, "股票0新")
        cell(app, "股票2")
        app.click(segment(app, chip, "买"))
        wait_gone_contains(app, "股票2 ")
        cell(app, "股票0新")
        s.screenshot("met-buy")
        app.click(chip)
        cell(app, "股票1")
        end = time.monotonic() + 10
        while segment(app, chip, "卖"):
            assert time.monotonic() < end, "the side segment stayed after the filter was cleared"
            time.sleep(0.05)
        # Chosen again, the filter starts over from both sides.
        app.click(chip)
        wait_gone_contains(app, "股票1 ")
        cell(app, "股票0新")
        cell(app, "股票2")


def segment(app, chip, name, wait=False):
    """The side segment's button of that name, in the condition chip's row (None when not shown)."""
    end = time.monotonic() + (10 if wait else 0)
    while True:
        row = [n for n in app.query("push button", name) if abs(n.center()[1] - chip.center()[1]) <= 4]
        if row or time.monotonic() >= end:
            return row[0] if row else None
        time.sleep(0.05)


run(journey)
