"""Stock tags: a tag created in the tag manager and dragged to the top, given to a stock from its tag sheet,
then the list filtered by it; the manager and the sheet pictured in both themes and languages."""

import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer


def keep_tags(session, names):
    """Leaves only the named stock tags (in this order) and no links, before the program starts."""
    con = sqlite3.connect(session.data_file)
    try:
        marks = ",".join("?" * len(names))
        con.execute("DELETE FROM stock_item_tags WHERE name NOT IN (%s)" % marks, names)
        for i, n in enumerate(names):
            con.execute("UPDATE stock_item_tags SET sort_order = ? WHERE name = ?", (i, n))
        con.execute("DELETE FROM stock_tags")
        con.commit()
    finally:
        con.close()


def drag(app, node, dx, dy, steps=16):
    Atspi = app.session.atspi
    x, y = node.center()
    Atspi.generate_mouse_event(x, y, "abs")
    time.sleep(0.03)
    Atspi.generate_mouse_event(x, y, "b1p")
    for i in range(1, steps + 1):
        time.sleep(0.02)
        Atspi.generate_mouse_event(int(x + dx * i / steps), int(y + dy * i / steps), "abs")
    time.sleep(0.05)
    Atspi.generate_mouse_event(int(x + dx), int(y + dy), "b1r")
    time.sleep(0.3)


def wait_sql(session, query, expected, timeout=10):
    end = time.monotonic() + timeout
    while True:
        got = session.sql(query)
        if got == expected or time.monotonic() > end:
            assert got == expected, "%s: %r, expected %r" % (query, got, expected)
            return
        time.sleep(0.1)


def nearest(app, role, name, y):
    """Of the shown objects with this role and name, the one nearest the height y."""
    found = app.query(role, name)
    assert found, app.dump()
    return min(found, key=lambda n: abs(n.center()[1] - y))


def open_sheet(app, stock, action):
    row = app.find(contains=stock + " ")
    drag(app, row, -700, 0)
    app.click(nearest(app, "push button", action, row.center()[1]))


ORDER = "SELECT name, sort_order FROM stock_item_tags ORDER BY sort_order, id"


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=2, prefs={"quoteServiceUrl": srv.url, "languageCodeKey": "zh", "themeCodeKey": "light"})
        keep_tags(s, ["短期", "中期", "长期"])
        app = s.start()
        app.find(contains="股票1 ")

        # Create a tag in the manager: it is last.
        app.click(app.find("push button", "标签管理"))
        app.wait_text("管理标签")
        app.click(app.find("push button", "新建"))
        app.find("text", "标签")
        time.sleep(0.2)
        app.type_text("观察")
        app.click(app.find("push button", "保存"))
        wait_sql(s, ORDER, [("短期", 0), ("中期", 1), ("长期", 2), ("观察", 3)])

        # Drag it to the top: every tag takes its place as sort order.
        handle = app.find(name="拖动排序 观察")
        first = app.find(name="拖动排序 短期")
        drag(app, handle, 0, first.center()[1] - handle.center()[1])
        wait_sql(s, ORDER, [("观察", 0), ("短期", 1), ("中期", 2), ("长期", 3)])
        s.screenshot("manager-zh-light")
        app.click(app.find("push button", "返回"))
        app.wait_gone(name="拖动排序 观察")

        # The tag bar follows at once; give the tag to 股票0 from its sheet.
        app.find("page tab", "观察")
        open_sheet(app, "股票0", "标签")
        chip = app.find("check box", "观察")
        app.click(chip)
        app.wait_states(chip, present=("checked",))
        s.screenshot("sheet-zh-light")
        app.click(app.find("push button", "确认"))
        wait_sql(s, "SELECT i.name FROM stock_tags t JOIN stock_items i ON i.id = t.stock_id "
                    "JOIN stock_item_tags g ON g.id = t.tag_id WHERE g.name = '观察'", [("股票0",)])
        app.wait_gone("check box", "观察")

        # Filter the list by it.
        app.click(app.find("page tab", "观察"))
        end = time.monotonic() + 10
        while app.query(contains="股票1 "):
            assert time.monotonic() < end, app.dump()
            time.sleep(0.05)
        app.find(contains="股票0 ")
        app.close()
        assert app.wait_exit() == 0

        # The manager and the sheet in the other theme and language.
        for lang, theme in (("zh", "dark"), ("en", "dark"), ("en", "light")):
            s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme, "quoteServiceUrl": srv.url})
            app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
            app.find(contains="股票1 ")
            app.click(app.find("push button", "标签管理" if lang == "zh" else "Manage tags"))
            app.find(name=("拖动排序 观察" if lang == "zh" else "Drag to reorder 观察"))
            s.screenshot("manager-%s-%s" % (lang, theme))
            app.click(app.find("push button", "返回" if lang == "zh" else "Back"))
            open_sheet(app, "股票0", "标签" if lang == "zh" else "Tag")
            app.find("check box", "观察")
            s.screenshot("sheet-%s-%s" % (lang, theme))
            app.click(app.find("push button", "关闭" if lang == "zh" else "Close"))
            app.wait_gone("check box", "观察")
            app.close()
            assert app.wait_exit() == 0


run(journey)
