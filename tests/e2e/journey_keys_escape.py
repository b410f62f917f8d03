"""Escape and the back key on the home screen and the stock editor: Escape closes the topmost pop-up of each
kind (the mode menu, the tag filter pop-up, the tag manager with its create dialog or a confirmation over
it, a stock's tag sheet, the drawer) and goes no further; with none open it takes the focus out of the
search field; with neither it never shows the leave hint nor ends the program. In the stock editor Escape
closes the suggestions, then lets the field go, and stays while something typed is unsaved; the back key
(Alt+Left, the mouse's back button) leaves. On the home screen the back key keeps its two-press rule."""

from pelomar_e2e import run, FakeHttpServer, settled
from stock_list_support import cell, drag, wait_gone_contains, wait_sql
from stock_edit_support import LISTING_PATH, listing_body, wait_until

HINT = "再点一次退出"
NAMES = [("600000", "浦发银行"), ("600519", "贵州茅台")]


def still_running(app, what):
    assert app.proc.poll() is None, "the program ended after " + what
    assert not app.query(app.TOAST_ROLE, HINT), "the leave hint after " + what


def escape_closes(app, role, name, what):
    """Escape closes the pop-up that shows the object, and the home screen stays."""
    settled(app, role, name)
    app.key("Escape")
    app.wait_gone(role, name)
    still_running(app, what)


def journey(s):
    answers = {LISTING_PATH: (200, listing_body(NAMES), "application/json; charset=utf-8"),
               "/q=": (200, b"", "text/plain")}
    with FakeHttpServer(answers) as srv:
        s.seed(stocks=3, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                                "themeCodeKey": "light"})
        app = s.start()
        cell(app, "股票1")

        # The search field: typing filters, Escape lets the field go (keys no longer reach it).
        search = app.find("text", "搜索")
        app.click(search)
        app.wait_states(search, present=("focused",))
        app.type_text("1")
        wait_gone_contains(app, "股票2 ")
        app.key("Escape")
        app.wait_states(search, absent=("focused",))
        app.type_text("9")
        assert search.acc.get_text(0, -1) == "1", search.acc.get_text(0, -1)
        app.key("Escape")
        app.key("Escape")
        still_running(app, "Escape on the home screen")
        app.click(app.find("push button", "清空"))
        cell(app, "股票2")

        # The mode menu.
        app.click(app.find("push button", "全部"))
        escape_closes(app, "menu item", "持有", "the mode menu")

        # The tag filter pop-up.
        app.click(app.find("push button", "标签"))
        escape_closes(app, "check box", "中期", "the tag filter pop-up")

        # The tag manager, and its create dialog over it: one press closes one.
        app.click(app.find("push button", "标签管理"))
        settled(app, "push button", "新建")
        app.click(app.find("push button", "新建"))
        field = settled(app, "text", "标签")
        app.key("Escape")
        app.wait_gone("text", "标签")
        settled(app, "push button", "新建")
        s.screenshot("manager-after-one-escape")
        escape_closes(app, "push button", "新建", "the tag manager")

        # A stock's tag sheet, opened from the row's swipe pane.
        row = settled(app, contains="股票0 ")
        drag(app, row, -700)
        y = row.center()[1]
        tags = [n for n in app.query("push button", "标签") if abs(n.center()[1] - y) < 40]
        assert len(tags) == 1, app.dump()
        app.click(tags[0])
        escape_closes(app, "push button", "确认", "the tag sheet")

        # The drawer.
        app.click(app.find("push button", "更多"))
        escape_closes(app, "list item", "数据源", "the drawer")

        # A confirmation dialog over the tag manager (a tag's delete): Escape cancels it, the manager stays, the
        # tag is kept; the next Escape closes the manager.
        tags_before = s.sql("SELECT count(*) FROM stock_item_tags")
        app.click(app.find("push button", "标签管理"))
        delete = [n for n in app.query("push button") if n.name.startswith("删除 ")]
        assert delete, app.dump()
        app.click(delete[0])
        settled(app, "push button", "确认")
        s.screenshot("confirm-over-manager")
        app.key("Escape")
        app.wait_gone("push button", "确认")
        settled(app, "push button", "新建")
        escape_closes(app, "push button", "新建", "the tag manager under a dialog")
        assert s.sql("SELECT count(*) FROM stock_item_tags") == tags_before

        # The stock editor of a new stock: the suggestions, then the field, then the page stays (a code is
        # typed); the back key leaves.
        app.click(app.find("push button", "新增"))
        code = settled(app, "text", "请输入股票代码")
        app.wait_states(code, present=("focused",))
        wait_until("the name list", lambda: any(r.startswith(LISTING_PATH) for r in srv.requests))
        app.type_text("6005")
        app.find("list item", "贵州茅台 600519")
        app.key("Escape")
        app.wait_gone("list item", "贵州茅台 600519")
        app.wait_states(code, present=("focused",))
        app.key("Escape")
        app.wait_states(code, absent=("focused",))
        app.key("Escape")
        app.key("Escape")
        assert app.query("text", "请输入股票代码"), "Escape left the editor with a typed code"
        s.screenshot("editor-stays")
        app.key("Left", ("alt",))
        app.wait_gone("text", "请输入股票代码")
        cell(app, "股票1")

        # An editor with nothing typed: Escape leaves it; the mouse's back button leaves another.
        app.click(app.find("push button", "新增"))
        code = settled(app, "text", "请输入股票代码")
        app.wait_states(code, present=("focused",))  # the field takes the focus by itself, after a pause
        app.hover(at=code.center())
        app.key("Escape")
        app.wait_states(code, absent=("focused",))
        app.key("Escape")
        app.wait_gone("text", "请输入股票代码")
        still_running(app, "Escape leaving the editor")
        app.click(app.find("push button", "新增"))
        code = settled(app, "text", "请输入股票代码")
        app.click(None, button=8, at=code.center())
        app.wait_gone("text", "请输入股票代码")
        cell(app, "股票1")

        # The back key on the home screen: the hint, then a second press ends the program.
        app.click(None, button=8, at=app.find(contains="股票1 ").center())
        app.wait_toast(HINT, timeout=5)
        assert app.proc.poll() is None
        app.key("Left", ("alt",))
        assert app.wait_exit() == 0, app.log()
        assert s.sql("SELECT count(*) FROM stock_items WHERE op_delete = 0") == [(3,)]


run(journey)
