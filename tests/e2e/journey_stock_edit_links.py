"""The outside page picker of the stock editor: one page unticked, another ticked and dragged to the top by
its handle; "queding" stores the order and the choice, the buttons follow, and "quxiao" keeps nothing."""

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, drag
from stock_edit_support import settled, wait_title, wait_until


def link_buttons(app):
    """The outside page buttons shown in the quote section's head, left to right."""
    names = {"k线百", "简况", "扫雷同", "扫雷安", "概念同", "大事东", "分析研", "综评同", "综评东", "综评新", "财务同"}
    found = [n for n in app.query("push button") if n.name in names]
    return [n.name for n in sorted(found, key=lambda n: n.center()[0])]


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url})
        app = s.start()
        app.click(cell(app, "股票0"))
        settled(app, "push button", "持有")
        wait_title(app, "股票0", "10.00")
        assert link_buttons(app) == ["k线百", "简况", "扫雷同"], link_buttons(app)

        app.click(app.find("push button", "选择关联链接"))
        settled(app, "check box", "财务同")
        app.click(app.find("check box", "k线百"))
        app.click(app.find("check box", "财务同"))
        wait_until("the ticks", lambda: "checked" in app.find("check box", "财务同").states()
                   and "checked" not in app.find("check box", "k线百").states())
        # The last row dragged by its handle above the first.
        handle = app.find(name="拖动排序 财务同")
        top = app.find(name="拖动排序 k线百")
        drag(app, handle, 0, top.center()[1] - handle.center()[1] - 30, steps=20)
        s.screenshot("picker")
        app.click(app.find("push button", "确定"))
        wait_until("the new buttons", lambda: link_buttons(app) == ["财务同", "简况", "扫雷同"])

        # A cancelled picker keeps nothing.
        app.click(app.find("push button", "选择关联链接"))
        app.click(settled(app, "check box", "简况"))
        app.click(app.find("push button", "取消"))
        app.wait_gone("check box", "简况")
        assert link_buttons(app) == ["财务同", "简况", "扫雷同"], link_buttons(app)
        assert app.close() == 0
        box = s.stores()["box"]
        assert box.get("stock_ext_link_selection") == ["caiwu_ths", "jiankuan", "saolei_ths"], box
        assert box.get("stock_ext_link_order", [None])[0] == "caiwu_ths", box


run(journey)
