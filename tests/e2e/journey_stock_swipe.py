"""Swipe actions and multi-select on the stock list: a stock swiped to the recycle bin and restored from it,
then a long press, a second selection and the centre button deleting both."""

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import selector, cell, drag, long_press, wait_gone_contains, wait_no_row_boxes, wait_sql


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=4, prefs={"quoteServiceUrl": srv.url})
        app = s.start()
        row = cell(app, "股票2")
        drag(app, row, -700)
        app.click(app.find("push button", "删除"))
        wait_sql(s, "SELECT op_delete FROM stock_items WHERE name = '股票2'", [(1,)])
        wait_gone_contains(app, "股票2 ")

        # The recycle bin holds it; its pane has only restore and delete.
        app.click(selector(app, "全部"))
        app.click(app.find("menu item", "删除"))
        row = cell(app, "股票2")
        assert not app.query(contains="股票1 ")
        drag(app, row, -700)
        assert not app.query("push button", "置顶"), app.dump()
        s.screenshot("recycle-bin-pane")
        restore = app.find("push button", "恢复")
        # The bin's pane is narrower: its two actions share 35 % of the row.
        assert abs(restore.extents()[2] - row.extents()[2] * 0.35 / 2) <= 2, (restore.extents(), row.extents())
        app.click(restore)
        wait_sql(s, "SELECT op_delete FROM stock_items WHERE name = '股票2'", [(0,)])
        wait_gone_contains(app, "股票2 ")

        app.click(selector(app, "删除"))
        app.click(app.find("menu item", "全部"))
        # Restored, it is back in the list.
        for i in range(4):
            cell(app, "股票%d" % i)
        long_press(app, cell(app, "股票1"))
        app.wait_states(app.find("check box", "股票1"), present=("checked",))
        app.click(cell(app, "股票3"))
        app.wait_states(app.find("check box", "股票3"), present=("checked",))
        assert "checked" not in app.find("check box", "股票2").states(), app.dump()
        s.screenshot("multi-select")
        app.click(app.find("push button", "删除"))
        wait_sql(s, "SELECT name FROM stock_items WHERE op_delete = 1 ORDER BY name", [("股票1",), ("股票3",)])
        wait_no_row_boxes(app)
        app.find("push button", "新增")
        # The two deleted rows leave the list; the others stay.
        wait_gone_contains(app, "股票1 ")
        wait_gone_contains(app, "股票3 ")
        cell(app, "股票0")
        cell(app, "股票2")


run(journey)
