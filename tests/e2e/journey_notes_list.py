"""The notes list of a seeded file: its order, the Tab order, Up and Down between its rows and Return on one,
the title search, the tag filter, a swipe to the recycle bin and back, a multi-select delete, and a note opened and
changed, the list showing the change on return. The data file holds each change."""

import sqlite3

from pelomar_e2e import run
from note_list_support import ORDER, add_notes, click_at, note_cell, wait_order
from stock_list_support import drag, long_press, selector, wait_sql


def journey(s):
    s.seed(stocks=1)
    add_notes(s)
    app = s.start()
    app.click(app.find("push button", "笔记"))
    wait_order(app, ORDER, ORDER)
    # Tab follows the layout: the header's controls before the rows.
    order = []
    for _ in range(8):
        app.key("Tab")
        shown = [n for n in app.query() if "focused" in n.states() and n.name]
        order.append(shown[-1].name if shown else None)
    assert "搜索" in order and "Gamma" in order and order.index("搜索") < order.index("Gamma"), order
    # The first asset line of a note only, with its yield.
    app.wait_text("Fund A")
    app.wait_text("+20.0%")
    assert not app.query(name="Fund B"), app.dump()
    s.screenshot("list")

    # By keys: Tab to the first row, Up and Down between the rows (not past either end), Return opens one.
    for _ in range(40):
        if "focused" in note_cell(app, "Gamma").states():
            break
        app.key("Tab")
    for key, focused in (("Up", "Gamma"), ("Down", "beta idea"), ("Down", "Alpha plan"), ("Down", "Alpha plan"),
                         ("Up", "beta idea"), ("Down", "Alpha plan")):
        app.key(key)
        app.wait_states(note_cell(app, focused), present=("focused",))
    s.screenshot("row-down")
    app.key("Return")
    app.wait_gone("push button", "Alpha plan")
    app.key("Escape")
    wait_order(app, ORDER, ORDER)

    # The title search, case as typed.
    app.click(app.find("text", "搜索"))
    app.type_text("Beta")
    wait_order(app, ORDER, [])
    app.find(name="暂无数据")
    app.key("BackSpace")
    app.key("BackSpace")
    app.key("BackSpace")
    app.key("BackSpace")
    app.type_text("eta")
    wait_order(app, ORDER, ["beta idea"])
    # A tap on the empty space below the rows leaves the search field.
    field = app.find("text", "搜索")
    app.wait_states(field, present=("focused",))
    x, y, w, h = note_cell(app, "beta idea").extents()
    click_at(app, x + w // 2, y + h + 80)
    app.wait_states(field, absent=("focused",))
    app.click(app.find("push button", "清空"))
    wait_order(app, ORDER, ORDER)

    # The tag filter: notes with tag X.
    app.click(app.find("push button", "标签"))
    app.click(app.find("check box", "X"))
    wait_order(app, ORDER, ["beta idea", "Alpha plan"])
    s.screenshot("tag-filter")
    app.click(app.find("push button", "清除筛选"))
    wait_order(app, ORDER, ORDER)

    # A swipe to the recycle bin, and back from it.
    drag(app, note_cell(app, "Alpha plan"), -700)
    app.click(app.find("push button", "删除"))
    wait_sql(s, "SELECT op_delete FROM note_items WHERE id = 1", [(1,)])
    wait_order(app, ORDER, ["Gamma", "beta idea"])
    app.click(selector(app, "全部"))
    app.click(app.find("menu item", "删除"))
    wait_order(app, ORDER, ["Alpha plan"])
    drag(app, note_cell(app, "Alpha plan"), -700)
    assert not app.query("push button", "置顶"), app.dump()
    s.screenshot("recycle-bin-pane")
    app.click(app.find("push button", "恢复"))
    wait_sql(s, "SELECT op_delete FROM note_items WHERE id = 1", [(0,)])
    wait_order(app, ORDER, [])
    app.click(selector(app, "删除"))
    app.click(app.find("menu item", "全部"))
    wait_order(app, ORDER, ORDER)

    # Multi-select: a long press, a second note, the centre button.
    long_press(app, note_cell(app, "beta idea"))
    app.find("check box", "beta idea")
    app.click(note_cell(app, "Gamma"))
    s.screenshot("multi-select")
    app.click(app.find("push button", "删除"))
    wait_sql(s, "SELECT id FROM note_items WHERE op_delete = 1 ORDER BY id", [(2,), (3,)])
    wait_order(app, ORDER, ["Alpha plan"])
    assert not app.query("check box", "Alpha plan"), app.dump()

    # A note opened and changed there: the list shows the change when it is shown again.
    app.click(note_cell(app, "Alpha plan"))
    app.wait_gone("push button", "Alpha plan")
    con = sqlite3.connect(s.data_file)
    con.execute("UPDATE note_items SET title = 'Alpha changed' WHERE id = 1")
    con.commit()
    con.close()
    app.key("Escape")
    note_cell(app, "Alpha changed")
    assert app.close() == 0


run(journey)
