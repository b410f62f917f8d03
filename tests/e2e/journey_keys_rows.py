"""Row actions by mouse and keys: a right click on a stock row offers its swipe actions and "multi-select";
multi-select then takes Ctrl+click and Shift+click, and Delete removes the chosen rows; the Menu key on a
row reached by Tab opens the same menu, which takes Down and Return; Up and Down move between the rows and
Return opens one; Delete on a row moves it to the recycle
bin as its swipe action does; a right click on a tag chip offers its menu, and the
rename dialog of a chip gives its field the focus and takes Return."""

from pelomar_e2e import run, FakeHttpServer, focus_by_tab, settled
from stock_list_support import cell, wait_gone_contains, wait_sql

FLAGS = "SELECT name, op_top, op_delete FROM stock_items ORDER BY id"


def row_menu_items(app):
    return [n.name for n in app.query("menu item")]


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=5, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                                "themeCodeKey": "dark"})
        app = s.start()
        row1 = cell(app, "股票1")

        # A right click: the row's actions, then multi-select.
        app.right_click(row1)
        settled(app, "menu item", "多选")
        names = row_menu_items(app)
        assert names == ["持有", "置顶", "标签", "收藏", "删除", "多选"], names
        s.screenshot("row-menu")
        app.click(app.find("menu item", "多选"))
        settled(app, "push button", "全选")
        # Ctrl+click adds a row, Shift+click the rows between.
        app.click(cell(app, "股票3"), mods=("ctrl",))
        app.click(cell(app, "股票1"), mods=("shift",))
        s.screenshot("multi-select")
        checked = sorted(n.name for n in app.query("check box") if "checked" in n.states())
        assert len(checked) == 3, (checked, app.dump())
        # Delete: the chosen rows go to the recycle bin, as the delete button does.
        app.key("Delete")
        wait_sql(s, "SELECT name FROM stock_items WHERE op_delete = 1 ORDER BY name", [("股票1",), ("股票2",), ("股票3",)])
        wait_gone_contains(app, "股票2 ")
        settled(app, "push button", "新增")

        # The Menu key on a row reached by Tab; Down and Return choose in the menu.
        row = focus_by_tab(app, name=cell(app, "股票4").name)
        s.screenshot("row-focused")
        app.hover(at=app.find("label", "股票").center())  # the pointer away from where the menu opens
        app.key("Menu")
        settled(app, "menu item", "多选")
        app.wait_states(app.find("menu item", "持有"), present=("focused",))
        app.key("Down")
        app.wait_states(app.find("menu item", "置顶"), present=("focused",))
        app.key("Return")
        wait_sql(s, "SELECT op_top FROM stock_items WHERE name = '股票4'", [(1,)])
        app.wait_gone("menu item", "多选")
        # Up and Down move the focus between the rows (not past the last one); Return opens the focused row.
        first, second = cell(app, "股票4").name, cell(app, "股票0").name
        focus_by_tab(app, name=first)
        for key, focused in (("Down", second), ("Down", second), ("Up", first), ("Down", second)):
            app.key(key)
            app.wait_states(app.find(name=focused), present=("focused",))
        s.screenshot("row-down")
        app.key("Return")
        app.wait_gone(name=second)
        app.key("Left", ("alt",))
        cell(app, "股票0")
        # Delete on the row: to the recycle bin, as its swipe action.
        row = focus_by_tab(app, name=cell(app, "股票0").name)
        app.key("Delete")
        wait_sql(s, "SELECT op_delete FROM stock_items WHERE name = '股票0'", [(1,)])
        wait_gone_contains(app, "股票0 ")

        # A tag chip of a stock's tag sheet: its menu by a right click; the rename dialog's field has the
        # focus, Return saves.
        app.right_click(cell(app, "股票4"))
        app.click(settled(app, "menu item", "标签"))
        chip = settled(app, "check box", "短期")
        app.right_click(chip)
        app.click(settled(app, "menu item", "编辑"))
        field = settled(app, "text", "标签")
        app.wait_states(field, present=("focused",))
        app.key("End")
        app.type_text("x")
        app.key("Return")
        wait_sql(s, "SELECT count(*) FROM stock_item_tags WHERE name = '短期x'", [(1,)])
        app.wait_gone("text", "标签")
        settled(app, "check box", "短期x")
        app.key("Escape")
        app.wait_gone("check box", "短期x")

        assert app.close() == 0


run(journey)
