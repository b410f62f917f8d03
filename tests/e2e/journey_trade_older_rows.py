"""A trade stored by an older file: type 2, its opening price and shares only in the older columns price and
shares. Its card in the trade list shows it sold first with that price and an estimate read the same way;
its dialog opens on "卖" with the price, and confirmed unchanged it keeps type 2 in the file, now with the
newer columns filled."""

import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer, settled
from stock_list_support import quote_answer, wait_sql
from stock_edit_support import wait_until
from journey_trades import card, card_button, chosen_type, local_midnight, open_trades


def seed_older_trade(s):
    con = sqlite3.connect(s.data_file)
    try:
        con.execute("DELETE FROM stock_trades")
        now = int(time.time())
        con.execute("INSERT INTO stock_trades (id, created_at, update_at, stock_id, trade_type, price, shares,"
                    " trade_date) VALUES (5, ?, ?, 1, 2, '8', '200', ?)", (now, now, local_midnight(2026, 3, 10)))
        con.commit()
    finally:
        con.close()


def journey(s):
    quotes = quote_answer({"sh600000": ("股票0", "10.00")})
    with FakeHttpServer({"/q=": (200, quotes, "text/plain")}) as srv:
        s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url})
        seed_older_trade(s)
        app = s.start()
        app.find(contains="股票0 ")
        open_trades(app, "交易")

        # Sold first at 8 against 10: a loss of 25 %, 400 on 200 shares.
        first = card(app, "卖 股票0 (sh600000) 2026-03-10")
        app.find(contains="开仓: 8")
        app.find(contains="-25.0%")
        app.find(contains="-400.00")
        s.screenshot("older-trade")

        app.click(card_button(app, first, "编辑"))
        settled(app, "label", "修改")
        wait_until("the stored side checked", lambda: chosen_type(app) == ["卖"])
        price = app.find("text", "开仓 价格")
        Text = app.session.atspi.Text
        wait_until("the older price in the dialog", lambda: Text.get_text(price.acc, 0, -1) == "8")
        app.click(app.find("push button", "确定"))
        app.wait_gone("label", "修改")
        wait_sql(s, "SELECT trade_type, open_price, open_shares, price, shares FROM stock_trades",
                 [(2, "8", "200", "8", "200")])
        card(app, "卖 股票0 (sh600000) 2026-03-10")
        app.find(contains="-25.0%")
        assert app.close() == 0


if __name__ == "__main__":
    run(journey)
