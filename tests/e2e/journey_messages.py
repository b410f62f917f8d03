"""The message list from the stock list's message button: five seeded messages over two days, read top to
bottom (each day's date above its first card), the dot cleared on return, a card swiped away at once, the
same delete from a card's menu (right click, Menu key) and by the Delete key on a card reached by Tab, Up
and Down between the cards,
clear-all through its confirmation, and the two switches of the message settings kept across a restart."""

import datetime
import re
import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer, focus_by_tab, settled
from stock_list_support import drag, wait_sql


def seed_messages(s):
    """Three messages of today and two of yesterday, all unread."""
    today = datetime.datetime.now().replace(hour=0, minute=0, second=30, microsecond=0)
    times = [today - datetime.timedelta(seconds=3600 + 60), today - datetime.timedelta(seconds=60),
             today, today + datetime.timedelta(seconds=60), today + datetime.timedelta(seconds=120)]
    con = sqlite3.connect(s.data_file)
    try:
        for i, t in enumerate(times):
            stamp = int(t.timestamp())
            con.execute("INSERT INTO message_items (created_at, update_at, stock_code, stock_name, msg_type,"
                        " cond_kind, current_value, target_value, is_read) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                        (stamp, stamp, "sh60000%d" % i, "消息股%d" % i, 1 + i % 2, 1, "9.8", "10"))
        con.commit()
    finally:
        con.close()
    return today.date(), (today - datetime.timedelta(days=1)).date()


def list_order(app):
    """The day headers and cards shown, top to bottom: a date for a header, the stock's name for a card."""
    shown = [(n.center()[1], n.name) for n in app.query("label") if re.fullmatch(r"\d{4}-\d{2}-\d{2}", n.name)]
    for card in app.query("list item", contains="(sh60000"):
        shown.append((card.center()[1], card.name.split("(")[0]))
    return [name for _, name in sorted(shown)]


def wait_order(app, expected, timeout=10):
    end = time.monotonic() + timeout
    while (seen := list_order(app)) != expected:
        assert time.monotonic() < end, "list %r, expected %r:\n%s" % (seen, expected, app.dump())
        time.sleep(0.05)


def settled_menu(app):
    settled(app, "menu item", "删除")
    return app.query("menu item")


def open_messages(app):
    app.click(app.find("push button", "消息"))
    app.find("label", "消息")


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        steps(s, srv)


def steps(s, srv):
    s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url})
    today, yesterday = seed_messages(s)
    app = s.start()
    app.find(name="5")  # the message button's dot, read out as the unread count
    open_messages(app)
    app.wait_text(today.strftime("%Y-%m-%d"))
    app.wait_text(yesterday.strftime("%Y-%m-%d"))
    app.find("list item", contains="消息股4(sh600004) 最新价9.8")
    # Newest first, each day's date above its first card.
    wait_order(app, [today.strftime("%Y-%m-%d"), "消息股4", "消息股3", "消息股2",
                     yesterday.strftime("%Y-%m-%d"), "消息股1", "消息股0"])
    wait_sql(s, "SELECT count(*) FROM message_items WHERE is_read = 0", [(0,)])
    s.screenshot("list")

    # Back on the stock list the dot is gone.
    app.click(app.find("push button", "返回"))
    app.find("push button", "刷新")
    end = time.monotonic() + 10
    while app.query(name="5"):
        assert time.monotonic() < end, app.dump()
        time.sleep(0.05)

    # A card swiped towards its start goes at once, without a question; a short swipe keeps it.
    open_messages(app)
    card = settled(app, "list item", contains="消息股4(sh600004)")  # not while the page slides in
    rest = card.extents()
    drag(app, card, -80)
    back = settled(app, "list item", contains="消息股4(sh600004)").extents()
    assert back == rest, (back, rest)
    assert s.sql("SELECT count(*) FROM message_items") == [(5,)]
    drag(app, card, -700)
    wait_sql(s, "SELECT stock_code FROM message_items ORDER BY created_at DESC",
             [("sh600003",), ("sh600002",), ("sh600001",), ("sh600000",)])
    assert not app.query("push button", "确认"), app.dump()
    wait_order(app, [today.strftime("%Y-%m-%d"), "消息股3", "消息股2",
                     yesterday.strftime("%Y-%m-%d"), "消息股1", "消息股0"])

    # A right click on a card: its one entry deletes it at once, as the swipe does.
    app.right_click(settled(app, "list item", contains="消息股3(sh600003)"))
    assert [n.name for n in settled_menu(app)] == ["删除"], app.dump()
    s.screenshot("card-menu")
    app.click(app.find("menu item", "删除"))
    wait_sql(s, "SELECT stock_code FROM message_items ORDER BY created_at DESC",
             [("sh600002",), ("sh600001",), ("sh600000",)])
    wait_order(app, [today.strftime("%Y-%m-%d"), "消息股2", yesterday.strftime("%Y-%m-%d"), "消息股1", "消息股0"])
    # Up and Down move the focus between the cards, past the day's date, not beyond the last one.
    focus_by_tab(app, "list item", contains="消息股2(sh600002)")
    for key, focused in (("Down", "消息股1(sh600001)"), ("Down", "消息股0(sh600000)"), ("Down", "消息股0(sh600000)"),
                         ("Up", "消息股1(sh600001)"), ("Up", "消息股2(sh600002)"), ("Up", "消息股2(sh600002)")):
        app.key(key)
        app.wait_states(app.find("list item", contains=focused), present=("focused",))
    # Delete on a card reached by Tab; the Menu key on another, Return on its entry.
    focus_by_tab(app, "list item", contains="消息股2(sh600002)")
    app.key("Delete")
    wait_sql(s, "SELECT stock_code FROM message_items ORDER BY created_at DESC", [("sh600001",), ("sh600000",)])
    focus_by_tab(app, "list item", contains="消息股1(sh600001)")
    app.key("Menu")
    app.wait_states(settled(app, "menu item", "删除"), present=("focused",))
    app.key("Return")
    wait_sql(s, "SELECT stock_code FROM message_items", [("sh600000",)])
    wait_order(app, [yesterday.strftime("%Y-%m-%d"), "消息股0"])
    assert not app.query("push button", "确认"), app.dump()

    # The settings: both switches off, then clear all through the confirmation.
    app.click(app.find("push button", "消息设置"))
    app.find("label", "消息设置")
    app.click(settled(app, "check box", "小红点提醒"))
    end = time.monotonic() + 10
    while "checked" in app.find("check box", "小红点提醒").states():
        assert time.monotonic() < end, "the red-dot switch did not turn off"
        time.sleep(0.05)
    app.click(app.find("list item", "按持仓过滤提醒"))  # a tap on the row flips its switch too
    s.screenshot("settings")
    app.click(app.find("list item", contains="清空消息列表"))
    app.wait_text("确定要删除所有消息吗？此操作不可恢复。")
    s.screenshot("confirm")
    app.click(app.find("push button", "确定"))
    app.wait_toast("已清空")
    wait_sql(s, "SELECT count(*) FROM message_items", [(0,)])
    app.click(app.find("push button", "返回"))
    app.find("label", "消息")
    app.wait_text("暂无数据")

    assert app.close() == 0
    prefs = s.stores()["preferences"]
    assert prefs.get("msgRedDotEnabled") is False and prefs.get("msgHoldFilterEnabled") is False, prefs

    # After a restart the settings page shows both switches off.
    app = s.start()
    open_messages(app)
    app.click(app.find("push button", "消息设置"))
    for name in ("小红点提醒", "按持仓过滤提醒"):
        switch = app.find("check box", name)
        assert "checked" not in switch.states(), (name, switch.states())
    s.screenshot("settings-after-restart")
    assert app.close() == 0


run(journey)
