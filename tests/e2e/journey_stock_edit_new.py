"""A new stock from the stock list's add button: the code typed, a suggestion of the A-share name list
chosen, the quote looked up on a local fake service, a price buy point with its reason, saved with the
check mark; the list shows the row with its condition line, and the data file holds what was typed. The
bottom bar's actions that need a stored stock read as disabled on the accessibility bus until it is saved."""

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, wait_sql
from stock_edit_support import (LISTING_PATH, listing_body, quote_body, quote_record, settled, wait_title,
                                wait_until)

NAMES = [("600000", "浦发银行"), ("600036", "招商银行"), ("600519", "贵州茅台"), ("600570", "恒生电子")]


def journey(s):
    answers = {
        "/q=": (200, quote_body(quote_record("sh600519", "贵州茅台", "1500.00", "25.5", "18000", "8.1")),
                "text/plain"),
        LISTING_PATH: (200, listing_body(NAMES), "application/json; charset=utf-8"),
    }
    with FakeHttpServer(answers) as srv:
        s.seed(prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url})
        app = s.start()
        app.wait_text("暂无数据")
        # The empty name list is fetched once after the first frame.
        wait_until("the name list request", lambda: any(r.startswith(LISTING_PATH) for r in srv.requests))

        app.click(app.find("push button", "新增"))
        field = settled(app, "text", "请输入股票代码")
        wait_title(app, "股票")
        app.find("label", "无")  # no quote yet
        # The code field takes the focus by itself; typing shows the suggestions after a pause.
        app.wait_states(field, present=("focused",))
        app.type_text("6005")
        app.click(app.find("list item", "贵州茅台 600519"))
        wait_until("the quote request", lambda: any(r.startswith("/q=") for r in srv.requests))
        assert [r for r in srv.requests if r.startswith("/q=")] == ["/q=sh600519"], srv.requests
        app.find("label", "贵州茅台")
        app.find(name="市价：1500.00")
        app.find(name="市盈率：25.50")
        assert not app.query("list item", "贵州茅台 600519"), "the pop-up opened again"
        # Dimmed until the stock is stored, and said so to screen readers; sharing works at once.
        bar_states(app, {"持有": False, "标签": False, "收藏": False, "删除": False, "分享": True})
        s.screenshot("looked-up")

        app.click(app.find("text", "价格 买"))
        app.type_text("1600")
        # 1600 against 1500 is 6.7 % away, and the buy point is met.
        wait_until("the buy distance", lambda: app.find("text", "价格 买").acc.get_description() == "买: 6.7%")
        app.click(app.find("text", "价格 理由"))
        app.type_text("cheap enough")
        s.screenshot("planned")
        # The wheel over a text box scrolls the page; the box cannot scroll itself.
        reason = app.find("text", "价格 理由")
        top = reason.extents()[1]
        spot = reason.center()
        app.wheel(reason, 3)
        wait_until("the page scrolled by the wheel", lambda: reason.extents()[1] < top)
        # Back at the same spot (the box itself may have left the window). A wheel turn is a flick whose
        # length follows the turns' pace, so the same notches back need not reach the top under load; the
        # page stops at its top, so more notches are harmless.
        app.wheel(None, 10, down=False, at=spot)
        wait_until("the page scrolled back by the wheel", lambda: reason.extents()[1] == top)

        app.click(app.find("push button", "完成"))
        cell(app, "贵州茅台")
        app.wait_text("价格:满足")
        s.screenshot("listed")

        wait_sql(s, "SELECT market_type, code, name, current_price, total_market_cap, pe_ratio_ttm, p_price_buy,"
                    " p_price_sale, p_price_remark, c_price_condition, op_delete FROM stock_items",
                 [("sh", "sh600519", "贵州茅台", "1500.00", "18000", "25.50", "1600", "", "cheap enough", 4, 0)])
        wait_sql(s, "SELECT stock_code, msg_type, cond_kind, target_value FROM message_items",
                 [("sh600519", 1, 1, "1600")])

        # Opened again from its row, the stored stock's actions are enabled.
        app.click(settled(app, contains="贵州茅台 "))  # once the editor's page has slid away
        settled(app, "push button", "分享")  # the editor's page, once it stands
        wait_title(app, "贵州茅台", "1500.00")
        bar_states(app, {"持有": True, "标签": True, "收藏": True, "删除": True, "分享": True})
        assert app.close() == 0


def bar_states(app, expected, timeout=10):
    """Waits until each named action of the editor's bottom bar is enabled (True) or disabled (False) on the
    accessibility bus: enabled and sensitive, or neither."""
    def seen():
        out = {}
        for name in expected:
            states = app.find("push button", name).states()
            out[name] = "enabled" in states and "sensitive" in states
            if ("enabled" in states) != ("sensitive" in states):
                out[name] = "enabled %s, sensitive %s" % ("enabled" in states, "sensitive" in states)
        return out
    wait_until("the bottom bar's states %r" % expected, lambda: seen() == expected, timeout=timeout)


run(journey)
