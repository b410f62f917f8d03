"""A stock's own note: opened from the stock's editor, written, saved (a stock mentioned in it becomes a stock
link), shown in the editor's preview, and found again after a restart. Leaving with changes asks first."""

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, wait_sql
from stock_edit_support import quote_body, quote_record, scroll_to, settled, wait_title, wait_until


def journey(s):
    answers = {"/q=": (200, quote_body(quote_record("sh600000", "股票0", "10.50")), "text/plain")}
    with FakeHttpServer(answers) as srv:
        s.seed(stocks=2, prefs={"quoteServiceUrl": srv.url})
        app = s.start()
        wait_sql(s, "SELECT current_price FROM stock_items WHERE id = 1", [("10.50",)])
        app.click(cell(app, "股票0"))
        settled(app, "push button", "持有")
        app.click(scroll_to(app, "push button", "新增 笔记"))

        # The page: the stock's name with the price handed over, an empty editor with the focus.
        wait_title(app, "股票0", "10.50")
        editor = app.find("text", "笔记")
        wait_until("the editor's focus", lambda: "focused" in editor.states())
        s.screenshot("empty")
        # An empty note is not saved.
        app.click(app.find("push button", "保存"))
        app.wait_toast("请输入内容")
        # Saving lets the editor go, even when nothing is saved; a click gives it the focus again.
        app.wait_states(editor, absent=("focused",))
        app.click(editor)
        app.wait_states(editor, present=("focused",))

        app.type_text("watch sh600001 closely")
        # Leaving with changes asks first; staying keeps the text.
        app.click(app.find("push button", "返回"))
        app.wait_text("是否保存更改?")
        s.screenshot("leave-question")
        app.key("Escape")
        app.wait_gone(name="是否保存更改?")
        app.click(app.find("push button", "保存"))
        app.wait_toast("保存成功")
        wait_sql(s, "SELECT r_note LIKE '%pelomar://stock/sh600001%' FROM stock_items WHERE id = 1", [(1,)])

        # Back in the editor, its preview shows the note.
        settled(app, "push button", "修改 笔记")
        scroll_to(app, "label", "watch sh600001 closely")
        s.screenshot("preview")
        assert app.close() == 0

        app = s.start()
        app.click(cell(app, "股票0"))
        settled(app, "push button", "持有")
        scroll_to(app, "push button", "修改 笔记")
        scroll_to(app, "label", "watch sh600001 closely")
        app.click(app.find("push button", "修改 笔记"))
        editor = app.find("text", "笔记")
        # Opened and left unchanged: no question.
        app.click(settled(app, "push button", "返回"))
        settled(app, "push button", "修改 笔记")
        assert app.close() == 0


run(journey)
