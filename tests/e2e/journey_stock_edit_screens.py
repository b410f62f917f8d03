"""The stock editor for a new and for a stored stock (held, with an alias, tags, a note and an open trade),
in both languages and both themes, for a look at each picture (build/e2e/journey_stock_edit_screens/)."""

import json
import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, prepare_rows
from stock_edit_support import scroll_to, settled, wait_title

NOW = int(time.time())
NOTE = json.dumps([{"insert": "Plan: wait for the dip. "}, {"insert": "link", "attributes": {"link": "https://example.com"}},
                   {"insert": "\n"}])

TEXTS = {
    "zh": {"add": "新增", "code": "请输入股票代码", "plan": "计划", "back": "返回", "hold": "持有", "note": "笔记",
           "addNote": "新增 笔记", "editNote": "修改 笔记", "addTrade": "新增 交易", "saveFirst": "此操作需保存数据库",
           "cancel": "取消", "buys": ("价格 买", "市值 买", "市盈(TTM) 买")},
    "en": {"add": "Add", "code": "Enter the stock code", "plan": "Plan", "back": "Back", "hold": "Holding",
           "note": "Note", "addNote": "Add Note", "editNote": "Modify Note", "addTrade": "Add Trade",
           "saveFirst": "This operation requires saving the database", "cancel": "取消",
           "buys": ("Price Buy", "Market value Buy", "P/E(TTM) Buy")},
}


def add_trade(s):
    con = sqlite3.connect(s.data_file)
    try:
        con.execute("INSERT INTO stock_trades (created_at, update_at, stock_id, trade_type, open_price, open_shares,"
                    " plan_buy_price, plan_sale_price, remark, trade_date) VALUES (?, ?, 1, 0, '9.2', '500', '9', '12',"
                    " 'first lot', ?)", (NOW, NOW, NOW))
        con.commit()
    finally:
        con.close()


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=2)
        prepare_rows(s, {1: {"alias": "Alias", "op_buy": 1, "op_collect": 1, "r_buy_price": "8", "r_hold_shares": "1000",
                             "r_hold_status": 2, "p_price_buy": "9.5", "p_price_sale": "11", "p_price_remark": "cheap",
                             "total_market_cap": "2900", "pe_ratio_ttm": "6.2", "pb_ratio": "0.5", "r_note": NOTE,
                             "update_at": NOW}})
        add_trade(s)
        for lang, theme in (("zh", "dark"), ("zh", "light"), ("en", "dark"), ("en", "light")):
            t = TEXTS[lang]
            s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme, "quoteServiceUrl": srv.url,
                          "listingServiceUrl": srv.url, "lofServiceUrl": srv.url})
            app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
            app.click(app.find("push button", t["add"]))
            settled(app, "text", t["code"])
            app.find("label", t["plan"])
            s.screenshot("%s-%s-new" % (lang, theme))
            # The plan rows' buy fields stand in one column, however long each row's label is.
            lefts = [app.find("text", name).extents()[0] for name in t["buys"]]
            assert len(set(lefts)) == 1, lefts
            # A new stock: the dimmed "hold" does nothing, the note button asks to save first.
            app.click(app.find("push button", t["hold"]))
            app.click(scroll_to(app, "push button", t["addNote"]))
            app.wait_text(t["saveFirst"])
            assert len(app.query("label", t["note"])) == 2 and not app.query("label", t["hold"]), app.dump()
            s.screenshot("%s-%s-save-first" % (lang, theme))
            app.click(app.find("push button", t["cancel"]))
            app.wait_gone(name=t["saveFirst"])
            app.click(app.find("push button", t["back"]))
            app.click(settled(app, "push button", "Alias sh600000 股票0"))
            settled(app, "label", "(Alias)")
            wait_title(app, "股票0", "10.00")
            s.screenshot("%s-%s-stored" % (lang, theme))
            scroll_to(app, "push button", t["addTrade"])
            s.screenshot("%s-%s-stored-lower" % (lang, theme))
            scroll_to(app, "push button", t["editNote"])
            s.screenshot("%s-%s-stored-note" % (lang, theme))
            app.close()
            assert app.wait_exit() == 0


run(journey)
