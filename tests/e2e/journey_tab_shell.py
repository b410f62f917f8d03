"""A first start with an empty home: the tab shell with both tabs named, the add button and the empty
view's text; the tabs switch by clicking."""

from pelomar_e2e import run


def journey(s):
    app = s.start()
    stock_tab = app.find("push button", "股票")
    note_tab = app.find("push button", "笔记")
    app.find("push button", "新增")
    # The stock list is the shown page; the notes list is not made before its first tap.
    app.find("page tab", "股票")
    assert not app.query("page tab", "笔记"), app.dump()
    app.wait_text("暂无数据")
    s.screenshot("stock-tab")

    app.click(note_tab)
    app.find("page tab", "笔记")
    app.wait_gone("page tab", "股票")
    app.wait_text("暂无数据")
    s.screenshot("note-tab")

    app.click(stock_tab)
    app.find("page tab", "股票")
    app.wait_gone("page tab", "笔记")


run(journey)
