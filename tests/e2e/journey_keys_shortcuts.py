"""Shortcuts, tool tips and the keyboard focus on the home screen and the stock editor: Tab walks the home
screen in the order of its layout with the focus ring drawn; the icon buttons show their name (and key) as
a tool tip once the pointer rests on them, and no tip shows for a pointer that has not moved since the page
opened; F5 and Ctrl+R refresh, Ctrl+F goes to the search field, Ctrl+N opens a new stock, whose code
suggestions take Down and Return; the shortcuts of a hidden tab or a covered page do nothing; Ctrl+S saves and
Ctrl+Enter saves and leaves; Ctrl+Q ends the program."""

import time

from pelomar_e2e import run, FakeHttpServer, settled
from stock_list_support import cell, wait_gone_contains, wait_sql
from stock_edit_support import LISTING_PATH, listing_body, quote_body, quote_record, wait_until

NAMES = [("600000", "浦发银行"), ("600519", "贵州茅台")]


def quote_requests(srv):
    return [r for r in srv.requests if r.startswith("/q=")]


def focused_name(app):
    """The name of the innermost focused object (its focus scopes are focused too)."""
    shown = [n for n in app.query() if "focused" in n.states() and n.name]
    return shown[-1].name if shown else None


def no_tip_for(app, seconds, name):
    """No tool tip named `name` within `seconds` (longer than the tips' delay)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        assert not app.query("tool tip", name), "a tool tip showed for a pointer that did not move"
        time.sleep(0.1)


def journey(s):
    answers = {"/q=": (200, quote_body(quote_record("sh600519", "贵州茅台", "1500.00")), "text/plain"),
               LISTING_PATH: (200, listing_body(NAMES), "application/json; charset=utf-8")}
    with FakeHttpServer(answers) as srv:
        s.seed(stocks=2, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                                "themeCodeKey": "light"})
        app = s.start()
        cell(app, "股票1")
        wait_until("the first refresh", lambda: len(quote_requests(srv)) == 1)

        # Tab follows the layout: the app bar from its start, then the list's header.
        order = []
        for _ in range(7):
            app.key("Tab")
            order.append(focused_name(app))
        assert order == ["更多", "交易", "消息", "刷新", "全部", "搜索", "编辑日期"], order
        s.screenshot("tab-focus-light")

        # Tool tips: after a rest on the button, with the key; gone when the pointer leaves.
        refresh = app.find("push button", "刷新")
        x, y = refresh.center()
        app.hover(at=(x - 3, y))
        app.hover(at=(x, y))
        app.wait_text("刷新 (F5)", role="tool tip")
        s.screenshot("refresh-tip")
        app.hover(at=(x, y + 200))
        app.wait_gone("tool tip", "刷新 (F5)")

        # F5 and Ctrl+R refresh.
        app.key("F5")
        wait_until("the refresh by F5", lambda: len(quote_requests(srv)) == 2)
        app.wait_gone("label", "加载中...")  # no shortcut reaches the page under the loading indicator
        app.key("r", ("ctrl",))
        wait_until("the refresh by Ctrl+R", lambda: len(quote_requests(srv)) == 3)
        app.wait_gone("label", "加载中...")

        # Ctrl+F: the search field takes the keys.
        app.key("f", ("ctrl",))
        search = app.find("text", "搜索")
        app.wait_states(search, present=("focused",))
        app.type_text("1")
        wait_gone_contains(app, "股票0 ")
        app.key("Escape")
        app.click(app.find("push button", "清空"))
        cell(app, "股票0")

        # The message page opens under the resting pointer: no tip shows while it has not moved.
        app.click(app.find("push button", "消息"))
        info = settled(app, "push button", "消息说明")
        no_tip_for(app, 1.5, "消息说明")
        # Moved onto the info button and resting there, the pointer gets its tip.
        x, y = info.center()
        app.hover(at=(x - 3, y))
        app.hover(at=(x, y))
        app.wait_text("消息说明", role="tool tip")
        s.screenshot("message-info-tip")
        app.key("Left", ("alt",))
        cell(app, "股票0")

        # The shortcuts of a hidden page do nothing: Ctrl+F on the notes tab goes to the notes' search, and
        # what is typed there leaves the stock list unfiltered.
        app.click(app.find("push button", "笔记"))
        app.wait_gone("push button", "刷新")
        app.key("f", ("ctrl",))
        app.wait_states(app.find("text", "搜索"), present=("focused",))
        app.type_text("1")
        app.click(app.find("push button", "股票"))
        cell(app, "股票0")
        cell(app, "股票1")

        # Ctrl+N: a new stock; the suggestions by keys. Over it, the home screen's F5 and Ctrl+N do nothing
        # (a second editor would also make Ctrl+S ambiguous, and it would save nothing).
        app.key("n", ("ctrl",))
        code = settled(app, "text", "请输入股票代码")
        refreshes = len(quote_requests(srv))
        app.key("n", ("ctrl",))
        app.key("F5")
        time.sleep(1.0)
        assert len(quote_requests(srv)) == refreshes, "the home screen's F5 ran under the editor"
        wait_until("the name list", lambda: any(r.startswith(LISTING_PATH) for r in srv.requests))
        app.type_text("6005")
        app.find("list item", "贵州茅台 600519")
        app.key("Down")
        app.key("Return")
        wait_until("the quote of the chosen code", lambda: "/q=sh600519" in quote_requests(srv))
        app.find("label", "贵州茅台")
        # The quote has arrived (a save before it has no code to store and says so).
        app.find("label", "价格 1500.00")
        # Ctrl+S saves and stays; Ctrl+Enter saves and leaves.
        app.key("s", ("ctrl",))
        app.wait_toast("保存成功")
        wait_sql(s, "SELECT count(*) FROM stock_items WHERE code = 'sh600519'", [(1,)])
        assert app.query("label", "贵州茅台"), "Ctrl+S left the page"
        app.key("Return", ("ctrl",))
        cell(app, "贵州茅台")
        app.wait_gone("text", "请输入股票代码")
        assert s.sql("SELECT count(*) FROM stock_items WHERE code = 'sh600519'") == [(1,)]

        # Ctrl+Q: the program ends as by its close button.
        app.key("q", ("ctrl",))
        assert app.wait_exit() == 0, app.log()


run(journey)
