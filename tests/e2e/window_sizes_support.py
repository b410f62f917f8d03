"""The landed screens at the window sizes 1000 x 700, 1280 x 720 and 1920 x 1080: a picture of each screen
at each size (build/e2e/<journey>/NN-<screen>-<lang>-<theme>-<size>.png), and the rule that every text
scales with the window as the screen adaptation does: a text's drawn height at 1920 x 1080 over its height
at 1000 x 700 is the ratio of the two factors (a text of fixed pixels keeps its height and fails)."""

import datetime
import os
import sqlite3

from pelomar_e2e import FakeHttpServer, settled
from stock_list_support import cell, prepare_rows
from stock_edit_support import quote_body, quote_record, wait_until

SIZES = [(1000, 700), (1280, 720), (1920, 1080)]
SCREEN = "2000x1200x24"


def factor(width, height):
    """The screen adaptation's factor for a window size (design size 375 x 812, held within 0.85 and 1.25)."""
    return min(max(min(width / 375.0, max(height, 700) / 812.0), 0.85), 1.25)


TEXTS = {
    "zh": {"stock": "股票", "more": "更多", "settings": "设置", "about": "关于", "use": "使用", "sources": "数据源",
           "back": "返回", "message": "消息", "msgsettings": "消息设置", "trade": "交易", "plan": "计划",
           "sort": "编辑日期", "all": "全部", "theme": "深色模式", "code": "代码：sh600000",
           "first": "首次创建数据源", "sure": "确定", "source": "数据源：ab"},
    "en": {"stock": "Stock", "more": "More", "settings": "Setting", "about": "About", "use": "Use",
           "sources": "Data Source", "back": "Back", "message": "Message", "msgsettings": "Message Settings",
           "trade": "Trade", "plan": "Plan", "sort": "Edit Date", "all": "All", "theme": "Dark mode",
           "code": "Code：sh600000", "first": "First create data source", "sure": "Sure",
           "source": "Data Source：ab"},
}


def seed(s, srv, lang, theme):
    if os.path.exists(s.data_file):
        os.remove(s.data_file)  # each tour on the same rows
    s.seed(stocks=4, prefs={"languageCodeKey": lang, "themeCodeKey": theme, "quoteServiceUrl": srv.url})
    prepare_rows(s, {1: {"alias": "茅台", "op_buy": 1, "r_buy_price": "8", "r_hold_shares": "1000",
                         "p_price_buy": "10.1", "p_price_sale": "12", "update_at": 2000000000},
                     2: {"name": "A company name long enough to need cutting at the end of its line"}})
    now = int(datetime.datetime.now().timestamp())
    con = sqlite3.connect(s.data_file)
    try:
        for i in range(3):
            con.execute("INSERT INTO message_items (created_at, update_at, stock_code, stock_name, msg_type,"
                        " cond_kind, current_value, target_value, is_read) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                        (now - i * 60, now - i * 60, "sh60000%d" % i, "消息股%d" % i, 1 + i % 2, 1 + i, "9.8", "10"))
        con.execute("INSERT INTO stock_trades (created_at, update_at, stock_id, trade_type, open_price, open_shares,"
                    " plan_buy_price, plan_sale_price, trade_date, remark) VALUES (?, ?, 1, 1, '10.5', '100', '9',"
                    " '12', ?, 'first')", (now, now, now))
        con.commit()
    finally:
        con.close()


def resize(s, app, width, height):
    s.tool("resize", "pelomar", width, height)
    wait_until("the window at %dx%d" % (width, height),
               lambda: (app.window()["width"], app.window()["height"]) == (width, height))


def ink_height(s, app, shot, node):
    w = app.window()
    x, y, width, height = node.extents()
    box = s.ink(shot, (x - w["x"], y - w["y"], width, height))
    assert box is not None, "nothing drawn for %r in %s" % (node, shot)
    return box[3]


def at_sizes(s, app, screen, tag, texts):
    """Pictures of the screen at each size, and the heights of its texts (found by role and name) at the
    smallest and the largest compared with the factors' ratio."""
    heights = {}
    for width, height in SIZES:
        resize(s, app, width, height)
        nodes = [settled(app, role, name) if name else app.find(role, contains=contains)
                 for role, name, contains in texts]
        shot = s.screenshot("%s-%s-%dx%d" % (screen, tag, width, height))
        heights[(width, height)] = [ink_height(s, app, shot, n) for n in nodes]
    small, large = SIZES[0], SIZES[-1]
    want = factor(*large) / factor(*small)
    for (role, name, contains), a, b in zip(texts, heights[small], heights[large]):
        ratio = b / float(a)
        assert abs(ratio - want) <= 0.22 * want, \
            "%s %s: %r is %d px high at %dx%d and %d px at %dx%d (x%.2f, the window's factor x%.2f)" % (
                screen, tag, name or contains, a, small[0], small[1], b, large[0], large[1], ratio, want)
    resize(s, app, 1280, 720)


def tour(s, lang, theme):
    """Every landed screen of one language and theme at the three sizes."""
    t = TEXTS[lang]
    tag = "%s-%s" % (lang, theme)
    quotes = quote_body(quote_record("sh600000", "股票0", "10.00", "6.2", "2900", "0.5"))
    with FakeHttpServer({"/q=": (200, quotes, "text/plain")}) as srv:
        seed(s, srv, lang, theme)
        app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
        settled(app, "label", t["stock"])
        cell(app, "茅台")
        at_sizes(s, app, "stocks", tag, [("label", t["stock"], None), ("push button", t["sort"], None),
                                         ("page tab", t["all"], None)])

        def from_drawer(entry):
            if not app.query("list item", contains=entry):
                app.click(app.find("push button", t["more"]))
            app.click(settled(app, "list item", contains=entry))

        app.click(app.find("push button", t["more"]))
        settled(app, "list item", t["about"])
        at_sizes(s, app, "drawer", tag, [("list item", t["settings"], None)])
        for screen, entry in (("about", "about"), ("guide", "use"), ("settings", "settings")):
            from_drawer(t[entry])
            settled(app, "label", t[entry])
            at_sizes(s, app, screen, tag, [("label", t[entry], None)])
            app.click(app.find("push button", t["back"]))
        if app.query("list item", t["about"]):
            # The drawer is still open: a click on the page beside it closes it.
            w = app.window()
            x, y = w["x"] + w["width"] - 20, w["y"] + w["height"] // 2
            s.atspi.generate_mouse_event(x, y, "abs")
            s.atspi.generate_mouse_event(x, y, "b1c")
            app.wait_gone("list item", t["about"])

        app.click(settled(app, "push button", t["message"]))
        settled(app, "label", t["message"])
        at_sizes(s, app, "messages", tag, [("label", t["message"], None), ("list item", None, "消息股0(sh600000)")])
        app.click(app.find("push button", t["msgsettings"]))
        settled(app, "label", t["msgsettings"])
        at_sizes(s, app, "message-settings", tag, [("label", t["msgsettings"], None)])
        app.click(app.find("push button", t["back"]))
        settled(app, "label", t["message"])
        app.click(app.find("push button", t["back"]))

        app.click(settled(app, "push button", t["trade"]))
        settled(app, "label", t["trade"])
        at_sizes(s, app, "trades", tag, [("label", t["trade"], None)])
        app.click(app.find("push button", t["back"]))

        app.click(settled(app, "push button", contains="茅台 "))
        settled(app, "label", t["plan"])
        at_sizes(s, app, "stock-editor", tag, [("label", t["plan"], None), ("label", t["code"], None)])
        app.click(app.find("push button", t["back"]))
        settled(app, "label", t["stock"])

        # The data-source page once there is a first data source (without one the drawer's row asks for
        # its name).
        from_drawer(t["sources"])
        field = settled(app, "text", t["first"])
        app.click(field)
        app.type_text("ab")
        app.click(app.find("push button", t["sure"]))
        settled(app, "label", t["source"])
        at_sizes(s, app, "data-sources", tag, [("label", t["source"], None)])
        app.click(app.find("push button", t["back"]))
        settled(app, "label", t["stock"])
        assert app.close() == 0, app.log()
