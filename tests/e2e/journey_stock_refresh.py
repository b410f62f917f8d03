"""The refresh button: the quote service (a local fake) answers with a price at a stock's buy point; the
row takes the price and its met status, one buy message is written and the message button's dot lights.
Then the met filter: its chip keeps the met rows, and its side segment narrows them to buy or sell."""

import time

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, quote_answer, wait_cell_labels, wait_gone_contains, wait_sql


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
        # The row shows the new price where the price belongs: right of the name, on its line.
        labels = wait_cell_labels(app, "股票0新", lambda t: "9.40" in t, "the refreshed price")
        assert labels[:2] == ["股票0新", "9.40"], labels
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
        # side. Screen readers read the chip as a check box and the segment as radio buttons, each with its
        # checked state.
        chip = app.find("check box", "满足买卖")
        assert "checked" not in chip.states(), chip.states()
        assert not app.query("radio button"), app.dump()
        app.click(chip)
        wait_gone_contains(app, "股票1 ")
        cell(app, "股票0新")
        cell(app, "股票2")
        app.wait_states(app.find("check box", "满足买卖"), present=("checked",))
        app.wait_states(app.find("radio button", "全部"), present=("checked",))
        app.click(app.find("radio button", "卖"))
        wait_gone_contains(app, "股票0新")
        cell(app, "股票2")
        lit_side(app, "卖")
        app.click(app.find("radio button", "买"))
        wait_gone_contains(app, "股票2 ")
        cell(app, "股票0新")
        lit_side(app, "买")
        # A tap on the lit side keeps it lit (checked all along the second after the tap).
        app.click(app.find("radio button", "买"))
        lit_side(app, "买", hold=1.0)
        s.screenshot("met-buy")
        app.click(chip)
        cell(app, "股票1")
        app.wait_gone("radio button")
        app.wait_states(app.find("check box", "满足买卖"), absent=("checked",))
        # Chosen again, the filter starts over from both sides.
        app.click(chip)
        wait_gone_contains(app, "股票1 ")
        cell(app, "股票0新")
        cell(app, "股票2")
        lit_side(app, "全部")


def lit_side(app, name, hold=0.0):
    """Waits until the side segment has `name` checked and its other sides unchecked; with `hold`, then
    requires that for `hold` seconds more."""
    def checked():
        return sorted(n.name for n in app.query("radio button") if "checked" in n.states())
    end = time.monotonic() + 10
    while (seen := checked()) != [name]:
        assert time.monotonic() < end, "checked sides %r, not [%r]:\n%s" % (seen, name, app.dump())
        time.sleep(0.05)
    end = time.monotonic() + hold
    while time.monotonic() < end:
        seen = checked()
        assert seen == [name], "checked sides became %r, not [%r]" % (seen, name)
        time.sleep(0.05)


run(journey)
