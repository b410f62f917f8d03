"""Stock tags: a tag created in the tag manager and dragged to the top, given to a stock from its tag sheet
(opened by the cell's tag swipe action), shown on the stock's row, then the list filtered by it; a tag the
list is filtered by deleted in a stock's sheet leaves the filter; a manager row swiped away asks first, and
"取消" keeps it; the manager and the sheet pictured in both themes and languages."""

import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer, settled
from stock_list_support import cell, drag, long_press, wait_gone_contains, wait_sql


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


def open_sheet(app, stock, action):
    """The tag sheet of a stock: a swipe to the start opens the cell's actions, then its tag action."""
    row = settled(app, contains=stock + " ")
    drag(app, row, -700)
    y = row.center()[1]
    found = app.query("push button", action)
    near = [n for n in found if abs(n.center()[1] - y) < 40]
    assert len(near) == 1, (action, found, app.dump())
    app.click(near[0])


def row_tag(app, stock, tag, timeout=10):
    """Waits for the tag on the stock's row, on its own line below the name (not drawn over it)."""
    end = time.monotonic() + timeout
    while True:
        row = app.find(contains=stock + " ")
        name = app.find("label", stock)
        x, y, w, h = row.extents()
        tags = [n for n in app.query("label", tag) if y <= n.center()[1] <= y + h]
        if len(tags) == 1 and tags[0].extents()[1] >= name.extents()[1] + name.extents()[3]:
            return tags[0]
        assert time.monotonic() < end, "no tag %r below the name of %s: %r %r %r" % (
            tag, stock, row.extents(), name.extents(), [n.extents() for n in tags])
        time.sleep(0.05)


ORDER = "SELECT name, sort_order FROM stock_item_tags ORDER BY sort_order, id"
LINKS = ("SELECT i.name, g.name FROM stock_tags t JOIN stock_items i ON i.id = t.stock_id "
         "JOIN stock_item_tags g ON g.id = t.tag_id ORDER BY i.name, g.sort_order")

TEXTS = {
    "zh": {"manage": "标签管理", "new": "新建", "field": "标签", "save": "保存", "grip": "拖动排序 ", "back": "返回",
           "tag": "标签", "close": "关闭", "confirm": "确认"},
    "en": {"manage": "Manage tags", "new": "New", "field": "Tag", "save": "Save", "grip": "Drag to reorder ",
           "back": "Back", "tag": "Tag", "close": "Close", "confirm": "Confirm"},
}


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url}
        s.seed(stocks=2, prefs=dict(services, languageCodeKey="zh", themeCodeKey="light"))
        keep_tags(s, ["短期", "中期", "长期"])
        steps(s)
        pictures(s)


def steps(s):
    t = TEXTS["zh"]
    app = s.start()
    settled(app, contains="股票1 ")

    # Create a tag in the manager: it is last.
    app.click(app.find("push button", t["manage"]))
    settled(app, "push button", t["new"])
    app.click(app.find("push button", t["new"]))
    field = app.find("text", t["field"])
    app.wait_states(field, present=("focused",))
    app.type_text("Watch")
    app.click(app.find("push button", t["save"]))
    wait_sql(s, ORDER, [("短期", 0), ("中期", 1), ("长期", 2), ("Watch", 3)])

    # Drag it to the top: every tag takes its place as sort order.
    handle = app.find(name=t["grip"] + "Watch")
    first = app.find(name=t["grip"] + "短期")
    drag(app, handle, 0, first.center()[1] - handle.center()[1] - 8)
    wait_sql(s, ORDER, [("Watch", 0), ("短期", 1), ("中期", 2), ("长期", 3)])
    app.click(app.find("push button", t["back"]))
    app.wait_gone(name=t["grip"] + "Watch")

    # The tag bar follows at once; give the tag to 股票0 from its sheet.
    app.find("page tab", "Watch")
    open_sheet(app, "股票0", t["tag"])
    chip = settled(app, "check box", "Watch")
    assert "checked" not in chip.states()
    app.click(chip)
    app.wait_states(app.find("check box", "Watch"), present=("checked",))
    app.find("push button", t["close"])  # the sheet stays open after a chip's tap
    app.click(app.find("push button", t["confirm"]))
    wait_sql(s, LINKS, [("股票0", "Watch")])
    app.wait_gone("push button", t["close"])
    # The stock's row shows its tag at once.
    row_tag(app, "股票0", "Watch")

    # A chip chosen and the sheet closed without "确认" stores nothing.
    open_sheet(app, "股票1", t["tag"])
    app.click(settled(app, "check box", "中期"))
    app.wait_states(app.find("check box", "中期"), present=("checked",))
    app.click(app.find("push button", t["close"]))
    app.wait_gone("push button", t["close"])
    assert s.sql(LINKS) == [("股票0", "Watch")]

    # Filter the list by it.
    app.click(app.find("page tab", "Watch"))
    app.wait_states(app.find("page tab", "Watch"), present=("selected",))
    wait_gone_contains(app, "股票1 ")
    app.find(contains="股票0 ")
    # The tag pop-up shows the chosen tag as a checked check box; a tap there takes it off again.
    app.click(app.find("push button", t["tag"]))
    app.wait_states(settled(app, "check box", "Watch"), present=("checked",))
    app.click(app.find("check box", "Watch"))
    cell(app, "股票1")
    app.wait_gone("check box", "Watch")  # the pop-up closes after a chip's tap
    app.click(app.find("push button", t["tag"]))
    app.wait_states(settled(app, "check box", "Watch"), absent=("checked",))
    app.wait_states(app.find("page tab", "Watch"), absent=("selected",))
    # Chosen there again it filters the list (the pop-up closing), and "全部" takes it off.
    app.click(app.find("check box", "Watch"))
    app.wait_gone("check box", "Watch")
    app.wait_states(app.find("page tab", "Watch"), present=("selected",))
    wait_gone_contains(app, "股票1 ")
    app.click(app.find("page tab", "全部"))
    app.wait_states(app.find("page tab", "全部"), present=("selected",))
    cell(app, "股票1")

    deleted_in_sheet(s, app, t)
    swiped_in_manager(s, app, t)
    assert app.close() == 0
    assert s.sql(LINKS) == [("股票0", "Watch")]


def deleted_in_sheet(s, app, t):
    """The list filtered by 长期 (given to 股票1), then 长期 deleted from 股票1's sheet: the filter lets it go,
    so every stock shows again under "全部"."""
    open_sheet(app, "股票1", t["tag"])
    app.click(settled(app, "check box", "长期"))
    app.wait_states(app.find("check box", "长期"), present=("checked",))
    app.click(app.find("push button", t["confirm"]))
    wait_sql(s, LINKS, [("股票0", "Watch"), ("股票1", "长期")])
    app.wait_gone("push button", t["close"])
    app.click(app.find("page tab", "长期"))
    app.wait_states(app.find("page tab", "长期"), present=("selected",))
    wait_gone_contains(app, "股票0 ")
    open_sheet(app, "股票1", t["tag"])
    long_press(app, settled(app, "check box", "长期"))
    app.click(settled(app, "menu item", "删除"))
    app.wait_text("确定删除?")
    # The dialog's "确认", above the sheet's own at its foot.
    app.click(min(app.query("push button", "确认"), key=lambda n: n.center()[1]))
    wait_sql(s, ORDER, [("Watch", 0), ("短期", 1), ("中期", 2)])
    app.wait_gone("check box", "长期")
    app.click(app.find("push button", t["close"]))
    app.wait_gone("push button", t["close"])
    # Nothing is filtered by a tag that is gone: both stocks, "全部" lit, no 长期 in the tag bar.
    cell(app, "股票0")
    cell(app, "股票1")
    app.wait_states(app.find("page tab", "全部"), present=("selected",))
    app.wait_gone("page tab", "长期")
    app.wait_gone("label", "长期")  # nor on 股票1's row


def swiped_in_manager(s, app, t):
    """A manager row swiped towards its start asks "确定删除?" with its name: "取消" brings it back, as it
    does after the delete from the menu of a right click on the row's name; "确认" deletes the tag from the
    manager, the tag bar and the file."""
    app.click(app.find("push button", t["manage"]))
    row = settled(app, name=t["grip"] + "中期")
    rest = row.extents()
    name = settled(app, "text", "中期")
    drag(app, name, -700)
    app.wait_text("确定删除?")
    s.screenshot("manager-swipe-asks")
    app.click(app.find("push button", "取消"))
    app.wait_gone(name="确定删除?")
    back = settled(app, name=t["grip"] + "中期").extents()
    assert back == rest, (back, rest)
    assert s.sql(ORDER) == [("Watch", 0), ("短期", 1), ("中期", 2)]
    # A right click on the row's name field offers the row's delete, which asks as the swipe does.
    app.right_click(settled(app, "text", "中期"))
    app.click(settled(app, "menu item", "删除"))
    app.wait_text("确定删除?")
    app.click(app.find("push button", "取消"))
    app.wait_gone(name="确定删除?")
    back = settled(app, name=t["grip"] + "中期").extents()
    assert back == rest, (back, rest)
    assert s.sql(ORDER) == [("Watch", 0), ("短期", 1), ("中期", 2)]
    drag(app, settled(app, "text", "中期"), -700)
    app.wait_text("确定删除?")
    app.click(app.find("push button", "确认"))
    wait_sql(s, ORDER, [("Watch", 0), ("短期", 1)])
    app.wait_gone(name=t["grip"] + "中期")
    settled(app, name=t["grip"] + "短期")
    app.click(app.find("push button", t["back"]))
    app.wait_gone(name=t["grip"] + "短期")
    app.wait_gone("page tab", "中期")
    app.find("page tab", "短期")


def pictures(s):
    """The manager and the sheet in every theme and language (the two tags deleted above made again)."""
    con = sqlite3.connect(s.data_file)
    try:
        con.execute("INSERT INTO stock_item_tags (name, sort_order) VALUES ('中期', 2), ('长期', 3)")
        con.commit()
    finally:
        con.close()
    for lang, theme in (("zh", "light"), ("zh", "dark"), ("en", "dark"), ("en", "light")):
        t = TEXTS[lang]
        s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme})
        app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
        settled(app, contains="股票1 ")
        app.click(app.find("push button", t["manage"]))
        settled(app, name=t["grip"] + "Watch")
        s.screenshot("manager-%s-%s" % (lang, theme))
        app.click(app.find("push button", t["new"]))
        app.wait_states(app.find("text", t["field"]), present=("focused",))
        s.screenshot("manager-create-%s-%s" % (lang, theme))
        app.key("Escape")
        app.wait_gone("text", t["field"])
        app.click(app.find("push button", t["back"]))
        app.wait_gone(name=t["grip"] + "Watch")
        open_sheet(app, "股票0", t["tag"])
        settled(app, "check box", "Watch")
        shot = s.screenshot("sheet-%s-%s" % (lang, theme))
        # The chips are of one height, a Latin name's as a CJK one's.
        heights = {name: app.find("check box", name).extents()[3] for name in ("Watch", "短期", "中期", "长期")}
        assert len(set(heights.values())) == 1, "chip heights %r: %s" % (heights, shot)
        app.click(app.find("push button", t["close"]))
        app.wait_gone("push button", t["close"])
        assert app.close() == 0


run(journey)
