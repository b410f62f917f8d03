"""The trade list's filters: the met filter (a check box) narrows the list to the trades whose plan price the
current price has reached, its side (radio buttons, one checked at a time) to the buy or the sale point; the
stock sheet (a radio button chip per listed stock and "all", one checked) to one stock once confirmed, which
the filter button then names; clearing lifts every filter. A Latin stock name shows on its chip as typed, not
in capitals. The filtered list and the open sheet pictured in both themes and languages."""

import datetime
import os
import re
import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer, settled
from stock_list_support import prepare_rows, quote_answer
from stock_edit_support import wait_until

# id: (name, code, current price). "caravan" has no capital letter and none that rises above the lower case;
# "ACME" is typed in capitals.
STOCKS = {1: ("股票0", "sh600000", "10.00"), 2: ("caravan", "sh600001", "20.00"), 3: ("ACME", "sh600002", "5.00")}

# id, stock, trade type, plan buy price, plan sale price; trade N is dated 2026-03-0N. Against the prices
# above: 1 reaches its buy point, 3 its sale point, 4 both, 2 neither and 5 has no plan.
TRADES = [(1, 1, 0, "10.5", None), (2, 1, 1, "9", "12"), (3, 2, 0, None, "18"), (4, 3, 0, "6", "4"),
          (5, 2, 1, None, None)]
ALL = [1, 2, 3, 4, 5]

TEXTS = {
    "zh": {"title": "交易", "meet": "满足买卖", "all": "全部", "buy": "买", "sale": "卖", "stock": "股票",
           "confirm": "确认", "clear": "清空"},
    "en": {"title": "Trade", "meet": "Meet BS", "all": "All", "buy": "Buy", "sale": "Sale", "stock": "Stock",
           "confirm": "Confirm", "clear": "Clear"},
}


def seed(s, lang, theme, srv):
    """The stocks (written once) with their names and prices, the trades afresh, and the settings."""
    s.seed(stocks=None if os.path.exists(s.data_file) else 3, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                            "languageCodeKey": lang, "themeCodeKey": theme})
    prepare_rows(s, {i: {"name": name, "code": code, "current_price": price}
                     for i, (name, code, price) in STOCKS.items()})
    con = sqlite3.connect(s.data_file)
    try:
        con.execute("DELETE FROM stock_trades")
        now = int(time.time())
        for tid, stock, kind, plan_buy, plan_sale in TRADES:
            day = int(datetime.datetime(2026, 3, tid).timestamp())
            con.execute("INSERT INTO stock_trades (id, created_at, update_at, stock_id, trade_type, open_price,"
                        " open_shares, plan_buy_price, plan_sale_price, trade_date)"
                        " VALUES (?, ?, ?, ?, ?, '8', '100', ?, ?, ?)",
                        (tid, now, now, stock, kind, plan_buy, plan_sale, day))
        con.commit()
    finally:
        con.close()


def start(s, lang, t):
    app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
    app.find(contains="caravan ")
    app.click(settled(app, "push button", t["title"]))
    app.find("label", t["title"])
    return app


def listed(app):
    """The trades whose cards are shown, by id (the day of their date)."""
    days = []
    for n in app.query("push button"):
        m = re.search(r" \(sh60000\d\) 2026-03-0(\d)$", n.name)
        if m:
            days.append(int(m.group(1)))
    return sorted(days)


def wait_listed(app, ids):
    wait_until("trades %r listed (shown: %r)" % (ids, listed(app)), lambda: listed(app) == ids)


def checked(app, role, names):
    return [n for n in names if "checked" in app.find(role, n).states()]


def wait_checked(app, role, names, want):
    wait_until("%s %r checked of %r" % (role, want, names), lambda: checked(app, role, names) == want)


def filter_button(app, t):
    """The stock filter button, named "股票" plus the stock it keeps to."""
    found = [n for n in app.query("push button") if n.name == t["stock"] or n.name.startswith(t["stock"] + " ")]
    assert len(found) == 1, (found, app.dump())
    return found[0]


def ink_height(s, app, shot, node):
    """The height in the picture of the text on a chip."""
    w = app.window()
    x, y, width, height = node.extents()
    box = s.ink(shot, (x - w["x"], y - w["y"], width, height))
    assert box is not None, "no text on %r in %s" % (node, shot)
    return box[3]


def check_as_typed(s, app, step):
    """The Latin names show as typed: "caravan" in lower case stands lower than "ACME" in capitals."""
    shot = s.screenshot(step)
    lower = ink_height(s, app, shot, app.find("radio button", "caravan"))
    upper = ink_height(s, app, shot, app.find("radio button", "ACME"))
    assert lower < 0.85 * upper, "caravan stands %d px high, ACME %d px (in capitals?): %s" % (lower, upper, shot)


def journey(s):
    quotes = quote_answer({code: (name, price) for name, code, price in STOCKS.values()})
    with FakeHttpServer({"/q=": (200, quotes, "text/plain")}) as srv:
        steps(s, srv)
        for lang, theme in (("zh", "dark"), ("en", "dark"), ("en", "light")):
            pictures(s, srv, lang, theme)


def steps(s, srv):
    t = TEXTS["zh"]
    sides = (t["all"], t["buy"], t["sale"])
    seed(s, "zh", "light", srv)
    app = start(s, "zh", t)
    wait_listed(app, ALL)

    # The met filter is a check box, off: no side to choose.
    meet = app.find("check box", t["meet"])
    assert "checked" not in meet.states(), meet.states()
    assert not app.query("radio button"), app.dump()

    # On: a checked check box, the trades that reached a plan price, and the side "all" chosen.
    app.click(meet)
    app.wait_states(app.find("check box", t["meet"]), present=("checked",))
    wait_checked(app, "radio button", sides, [t["all"]])
    wait_listed(app, [1, 3, 4])

    # Each side takes the choice over: one radio button checked at a time, and the trades of that point.
    for side, ids in ((t["buy"], [1, 4]), (t["sale"], [3, 4]), (t["all"], [1, 3, 4]), (t["sale"], [3, 4])):
        app.click(app.find("radio button", side))
        wait_checked(app, "radio button", sides, [side])
        wait_listed(app, ids)
    app.wait_states(app.find("check box", t["meet"]), present=("checked",))
    s.screenshot("met-sale")

    # Off again: every trade, no side.
    app.click(app.find("check box", t["meet"]))
    app.wait_states(app.find("check box", t["meet"]), absent=("checked",))
    app.wait_gone("radio button")
    wait_listed(app, ALL)

    # The stock sheet: "all" and each listed stock, "all" chosen.
    chips = (t["all"],) + tuple(name for name, _, _ in STOCKS.values())
    app.click(filter_button(app, t))
    settled(app, "radio button", "ACME")
    wait_checked(app, "radio button", chips, [t["all"]])
    check_as_typed(s, app, "sheet")

    # A chip takes the choice over; the list keeps every trade until the choice is confirmed.
    app.click(app.find("radio button", "caravan"))
    wait_checked(app, "radio button", chips, ["caravan"])
    app.click(app.find("radio button", "股票0"))
    wait_checked(app, "radio button", chips, ["股票0"])
    app.click(app.find("radio button", "caravan"))
    wait_checked(app, "radio button", chips, ["caravan"])
    assert listed(app) == ALL, listed(app)
    app.click(app.find("push button", t["confirm"]))
    app.wait_gone("radio button", "caravan")
    wait_listed(app, [3, 5])
    assert filter_button(app, t).name == "股票 caravan", app.dump()
    s.screenshot("stock-caravan")

    # The sheet opens again on the stock kept to.
    app.click(filter_button(app, t))
    settled(app, "radio button", "ACME")
    wait_checked(app, "radio button", chips, ["caravan"])
    app.key("Escape")
    app.wait_gone("radio button", "ACME")

    # Clearing lifts the stock filter (and would lift the met filter with it).
    app.click(app.find("check box", t["meet"]))
    wait_listed(app, [3])
    app.click(app.find("push button", t["clear"]))
    wait_listed(app, ALL)
    app.wait_states(app.find("check box", t["meet"]), absent=("checked",))
    assert filter_button(app, t).name == t["stock"], app.dump()
    app.wait_gone("push button", t["clear"])
    assert app.close() == 0
    # Filtering writes nothing: the trades are as seeded.
    assert s.sql("SELECT id, plan_buy_price, plan_sale_price FROM stock_trades ORDER BY id") == [
        (tid, plan_buy, plan_sale) for tid, _, _, plan_buy, plan_sale in TRADES]


def pictures(s, srv, lang, theme):
    """The list filtered by its met filter and side, and the open sheet, in another theme and language pair."""
    t = TEXTS[lang]
    seed(s, lang, theme, srv)
    app = start(s, lang, t)
    wait_listed(app, ALL)
    app.click(app.find("check box", t["meet"]))
    app.click(settled(app, "radio button", t["buy"]))
    wait_checked(app, "radio button", (t["all"], t["buy"], t["sale"]), [t["buy"]])
    wait_listed(app, [1, 4])
    s.screenshot("met-buy-%s-%s" % (lang, theme))
    app.click(filter_button(app, t))
    settled(app, "radio button", "ACME")
    check_as_typed(s, app, "sheet-%s-%s" % (lang, theme))
    app.key("Escape")
    app.wait_gone("radio button", "ACME")
    assert app.close() == 0


run(journey)
