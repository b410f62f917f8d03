"""A stored stock reopened from the stock list: marked as held, its hold status chosen, a trade added
through the trade dialog and looked up in the trade sheet under each filter, and two outside pages opened in
the web view: the app's own page reads the injected code, an outside page served from 127.0.0.1 gets the code
in its address and its pop-up link goes to the desktop browser, never into the app; leaving the pages leaves
no loading indicator. The data file holds the flag, the status and the trade, the key-value box the last
filter."""

import os

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, wait_sql
from stock_edit_support import (click_in_page, fake_browser, outside_page, quote_body, quote_record, scroll_to,
                                settled, wait_title, wait_until)

KLINE_PATH = "/pages/quote/quote?market=ab&type=stock&code=600000"


def journey(s):
    answers = {
        "/q=": (200, quote_body(quote_record("sh600000", "股票0", "10.00", "6.2", "2900", "0.5")), "text/plain"),
        "/pages/quote/quote": (200, outside_page("kline"), "text/html; charset=utf-8"),
    }
    with FakeHttpServer(answers) as srv:
        s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                                "stockExtLinkHost_kline_baidu": srv.url})
        browser_bin, opened = fake_browser(s)
        # The web view exposes its pages to the accessibility bus only when asked to.
        app = s.start(env={"PATH": browser_bin + os.pathsep + os.environ.get("PATH", ""),
                           "QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility",
                           "QT_LOGGING_RULES": "pelomar.web.info=true"})
        # The list's silent refresh has written the quote before the stock is opened.
        wait_sql(s, "SELECT total_market_cap, pe_ratio_ttm FROM stock_items", [("2900", "6.20")])
        app.click(cell(app, "股票0"))
        settled(app, "push button", "持有")
        wait_title(app, "股票0", "10.00")  # the name, and the price below it
        app.find(name="代码：sh600000")
        # Not held yet: no hold status bar.
        assert not app.query("radio button", "锁仓"), app.dump()

        app.click(settled(app, "push button", "持有"))
        wait_sql(s, "SELECT op_buy, r_hold_status FROM stock_items", [(1, 0)])
        app.click(scroll_to(app, "radio button", "锁仓"))
        wait_sql(s, "SELECT op_buy, r_hold_status FROM stock_items", [(1, 1)])
        segments = ("锁仓", "停买", "停卖")
        checked = lambda: [n for n in segments if "checked" in app.find("radio button", n).states()]
        wait_until("the chosen segment", lambda: checked() == ["锁仓"])
        # Another segment takes the choice over: one is checked at a time.
        app.click(app.find("radio button", "停卖"))
        wait_sql(s, "SELECT op_buy, r_hold_status FROM stock_items", [(1, 3)])
        wait_until("the segment chosen next", lambda: checked() == ["停卖"])
        app.click(app.find("radio button", "锁仓"))
        wait_sql(s, "SELECT op_buy, r_hold_status FROM stock_items", [(1, 1)])
        wait_until("the first segment again", lambda: checked() == ["锁仓"])
        s.screenshot("held")

        # A trade through the trade dialog.
        app.click(scroll_to(app, "push button", "新增 交易"))
        app.click(settled(app, "text", "开仓 价格"))
        app.type_text("9.8")
        app.click(app.find("text", "开仓 股数"))
        app.type_text("100")
        app.click(app.find("push button", "确定"))
        wait_sql(s, "SELECT stock_id, trade_type, open_price, open_shares FROM stock_trades", [(1, 0, "9.8", "100")])
        app.wait_gone("text", "开仓 价格")
        scroll_to(app, "label", "开仓: 9.8 股数: 100")  # the new open trade's card
        s.screenshot("trade")

        # The trade sheet's filters are radio buttons, one checked at a time; the open trade is listed under
        # "交易" and "全部", not under "历史" (completed trades). The choice is kept for the next sheet.
        app.click(scroll_to(app, "push button", "列表"))
        filters = ("全部", "交易", "历史")
        settled(app, "radio button", "历史")
        chosen_filters = lambda: [n for n in filters if "checked" in app.find("radio button", n).states()]
        cards = lambda: len(app.query("label", "开仓: 9.8 股数: 100"))  # the page's card, and the sheet's
        wait_until("the open trades' filter", lambda: chosen_filters() == ["交易"] and cards() == 2)
        for name, listed in (("历史", False), ("全部", True), ("交易", True), ("历史", False), ("全部", True)):
            app.click(app.find("radio button", name))
            wait_until("the filter %s" % name, lambda: chosen_filters() == [name] and cards() == (2 if listed else 1)
                       and bool(app.query("label", "暂无数据")) != listed)
        s.screenshot("trade-sheet")
        app.click(app.find("push button", "关闭"))
        app.wait_gone("radio button", "历史")

        # The app's own page gets the code injected.
        app.click(scroll_to(app, "push button", "简况"))
        settled(app, "label", "简况")
        app.wait_text("600000", timeout=20, role="label")
        app.wait_gone("label", "加载中...", timeout=20)
        s.screenshot("local-page")
        app.click(app.find("push button", "返回"))
        settled(app, "push button", "持有")
        wait_title(app, "股票0", "10.00")

        # An outside page on 127.0.0.1, its address built from the code.
        app.click(app.find("push button", "k线百"))
        settled(app, "label", "k线百")
        wait_until("the outside page's request", lambda: KLINE_PATH in srv.requests, timeout=20)
        app.wait_text("code-600000", timeout=20, role="label")
        app.wait_gone("label", "加载中...", timeout=20)
        click_in_page(app, app.find("link", "popup-link"))
        wait_until("the desktop browser", lambda: os.path.exists(opened) and open(opened).read().strip())
        assert open(opened).read().split() == [srv.url + "/popup-target"], open(opened).read()
        assert "/popup-target" not in srv.requests, srv.requests
        app.find("label", "k线百")  # still the same page
        s.screenshot("outside-page")
        app.click(app.find("push button", "返回"))
        settled(app, "push button", "持有")
        wait_title(app, "股票0", "10.00")
        assert not app.query("label", "加载中..."), app.dump()

        assert app.close() == 0
        assert s.sql("SELECT op_buy, r_hold_status, code, current_price FROM stock_items") == [(1, 1, "sh600000", "10.00")]
        assert s.stores()["box"]["stockedit_trade_list_filter"] == "all", s.stores()["box"]


run(journey)
