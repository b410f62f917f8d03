"""Data sources from the drawer: the first creation (the app works in the new file at once), an export under
another name, a stock added in the new data source, the export handed to the running program by a second
start and taken in, the export picked again in the file dialog (by browsing, then by its typed path),
switching back and forth (each list shows its own rows), a restart that keeps the selection, a data source
whose file is no longer a database refused when selected, Up and Down between the entries, and the selected
data source's file turned into text: start-up asks which one to open and leaves the file as it is. Pictures
of the drawer, the page, the file dialog and the start-up question in both themes and languages."""

import os
import sqlite3

from pelomar_e2e import run, settled, focus_by_tab, FakeHttpServer
from stock_list_support import cell
from stock_edit_support import LISTING_PATH, listing_body, quote_body, quote_record, wait_until

NAMES = [("600519", "贵州茅台")]


def codes(path):
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return sorted(r[0] for r in con.execute("SELECT code FROM stock_items"))
    finally:
        con.close()


def box(s):
    return s.stores()["box"]


def open_page(app):
    app.click(app.find("push button", "更多"))
    app.click(settled(app, "list item", contains="数据源"))


def shows_rows(app, shown, hidden):
    for name in shown:
        cell(app, name)
    for name in hidden:
        wait_until("%s gone" % name, lambda: not app.query(contains=name + " "))


def journey(s):
    answers = {
        "/q=": (200, quote_body(quote_record("sh600519", "贵州茅台", "1500.00", "25.5", "18000", "8.1")), "text/plain"),
        LISTING_PATH: (200, listing_body(NAMES), "application/json; charset=utf-8"),
    }
    with FakeHttpServer(answers) as srv:
        s.seed(stocks=2, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url})
        app = s.start()
        cell(app, "股票0")
        default_file = s.data_file
        ab = s.path("Documents", "pelomar_ab.db")

        # No data source yet: the drawer's row asks for a first name; an empty one is refused.
        app.click(app.find("push button", "更多"))
        settled(app, "list item", contains="数据源")
        s.screenshot("drawer-zh-dark")
        app.click(app.find("list item", contains="数据源"))
        field = settled(app, "text", "首次创建数据源")
        app.click(app.find("push button", "确定"))
        app.wait_toast("请输入")
        app.click(field)
        app.type_text("ab")
        app.click(app.find("push button", "确定"))
        settled(app, "label", "数据源：ab")
        assert os.path.exists(ab)
        wait_until("ab selected", lambda: box(s).get("selectedDateSourceKey") == "ab")
        app.find("radio button", "ab")
        s.screenshot("page-zh-dark")

        # The export under another name: the downloads folder gets pelomar_cd.db, a copy with two stocks.
        name_field = app.find("text", contains="导出")
        app.click(name_field)
        app.key("Right")
        app.key("Right")
        app.key("BackSpace")
        app.key("BackSpace")
        app.type_text("cd")
        app.click(app.find("push button", "导出"))
        app.wait_toast("成功")
        cd_export = s.path("Downloads", "pelomar_cd.db")
        wait_until("the export", lambda: os.path.exists(cd_export))
        assert codes(cd_export) == ["sh600000", "sh600001"], codes(cd_export)

        # A stock added now goes to the new data source, not the default file.
        app.click(app.find("push button", "返回"))
        cell(app, "股票0")
        app.click(app.find("push button", "新增"))
        code_field = settled(app, "text", "请输入股票代码")
        app.wait_states(code_field, present=("focused",))
        app.type_text("6005")
        app.click(app.find("list item", "贵州茅台 600519"))
        app.find("label", "贵州茅台")
        app.click(app.find("push button", "完成"))
        cell(app, "贵州茅台")
        wait_until("the stock in pelomar_ab.db", lambda: codes(ab) == ["sh600000", "sh600001", "sh600519"])
        assert codes(default_file) == ["sh600000", "sh600001"], codes(default_file)

        # The export handed over by a second start is taken in (only imported, not opened).
        code, output = s.run_second("file://" + cd_export)
        assert code == 0, "the second start ended with %s: %s" % (code, output)
        settled(app, "label", "数据源：ab")
        app.wait_toast("成功")
        app.find("radio button", "cd")
        app.wait_toast_gone("成功")

        # The same export picked in the file dialog, walked to from the home folder: its name is taken, and
        # "取消" in the same-name dialog leaves no copy behind.
        app.click(app.find("push button", "导入"))
        settled(app, "text", "导入")
        settled(app, "list item", "pelomar_cd.db")
        s.screenshot("pick-zh-dark")
        app.click(app.find("push button", "上一级"))
        app.click(settled(app, "list item", "Downloads"))
        app.click(settled(app, "list item", "pelomar_cd.db"))
        app.click(app.find("push button", "确定"))
        app.wait_text("同名")
        app.click(app.find("push button", "取消"))
        app.wait_gone(name="同名")
        copies = sorted(f for f in os.listdir(s.path("Documents")) if f.startswith("pelomar_"))
        assert copies == ["pelomar_ab.db", "pelomar_cd.db"], copies

        # Escape on the same-name dialog counts as "取消": no copy is left either.
        app.click(app.find("push button", "导入"))
        path_field = settled(app, "text", "导入")
        app.wait_states(path_field, present=("focused",))
        app.type_text("pelomar_cd.db")
        app.key("Return")
        app.wait_text("同名")
        app.key("Escape")
        app.wait_gone(name="同名")
        settled(app, "label", "数据源：ab")
        copies = sorted(f for f in os.listdir(s.path("Documents")) if f.startswith("pelomar_"))
        assert copies == ["pelomar_ab.db", "pelomar_cd.db"], copies

        # Picked again by its typed path: "新增" adds it as cd1 beside it.
        app.wait_toast_gone("成功")
        app.click(app.find("push button", "导入"))
        path_field = settled(app, "text", "导入")
        app.wait_states(path_field, present=("focused",))
        app.type_text("pelomar_cd.db")
        app.click(app.find("push button", "确定"))
        app.wait_text("同名")
        app.click(app.find("push button", "新增"))
        app.find("radio button", "cd1")
        wait_until("the entry cd1", lambda: [e["name"] for e in box(s).get("dateSourceListKey", [])] == ["cd1", "cd", "ab"])
        assert os.path.exists(s.path("Documents", "pelomar_cd_1.db"))
        app.wait_toast_gone("成功")
        cd = s.path("Documents", "pelomar_cd.db")
        assert box(s)["selectedDateSourceKey"] == "ab"

        # Switching back and forth: each list shows its own rows.
        app.click(app.find("radio button", "cd"))
        app.wait_toast("切换数据源中cd成功")
        app.wait_toast_gone("切换数据源中cd成功")
        wait_until("cd selected", lambda: box(s).get("selectedDateSourceKey") == "cd")
        app.click(app.find("push button", "返回"))
        shows_rows(app, ["股票0", "股票1"], ["贵州茅台"])
        open_page(app)
        app.click(settled(app, "radio button", "ab"))
        app.wait_toast("切换数据源中ab成功")
        app.click(app.find("push button", "返回"))
        shows_rows(app, ["股票0", "贵州茅台"], [])
        app.click(app.find("push button", "更多"))
        settled(app, "list item", "数据源 ab")
        app.key("Escape")
        assert app.close() == 0
        assert codes(cd) == ["sh600000", "sh600001"], codes(cd)

        # A restart opens the selected data source; pictures in the other theme and language.
        app = s.start()
        shows_rows(app, ["股票0", "贵州茅台"], [])
        assert app.close() == 0
        # cd1's file turned into text meanwhile (renamed over, cut off): selecting it is refused.
        cd1 = s.path("Documents", "pelomar_cd_1.db")
        with open(cd1, "wb") as f:
            f.write(b"notes, not a database\n")
        s.seed(prefs={"themeCodeKey": "light"})
        app = s.start()
        cell(app, "贵州茅台")
        app.click(app.find("push button", "更多"))
        settled(app, "list item", "数据源 ab")
        s.screenshot("drawer-zh-light")
        app.click(app.find("list item", "数据源 ab"))
        settled(app, "label", "数据源：ab")
        s.screenshot("page-zh-light")
        app.click(app.find("radio button", "cd1"))
        app.wait_toast("此数据源的文件不是本应用的数据库，仍使用当前数据源")
        s.screenshot("refused-zh-light")
        app.wait_toast_gone("此数据源的文件不是本应用的数据库，仍使用当前数据源")
        app.find("label", "数据源：ab")
        assert box(s)["selectedDateSourceKey"] == "ab"
        with open(cd1, "rb") as f:
            assert f.read() == b"notes, not a database\n"
        assert not os.path.exists(cd1 + "-journal")
        # Up and Down move the focus between the entries (cd1, cd, ab), not beyond the first or the last.
        focus_by_tab(app, "radio button", "cd1")
        for key, focused in (("Down", "cd"), ("Down", "ab"), ("Down", "ab"), ("Up", "cd"), ("Up", "cd1"),
                             ("Up", "cd1")):
            app.key(key)
            app.wait_states(app.find("radio button", focused), present=("focused",))
        app.key("Down")
        app.wait_states(app.find("radio button", "cd"), present=("focused",))
        s.screenshot("entry-focused-zh-light")
        app.find("label", "数据源：ab")
        app.click(app.find("push button", "导入"))
        settled(app, "list item", "pelomar_cd.db")
        s.screenshot("pick-zh-light")
        app.click(app.find("push button", "取消"))
        app.wait_gone("text", "导入")
        assert app.close() == 0
        for theme in ("dark", "light"):
            s.seed(prefs={"themeCodeKey": theme, "languageCodeKey": "en"})
            app = s.start(lang="en_US.UTF-8")
            cell(app, "贵州茅台")
            app.click(app.find("push button", "More"))
            settled(app, "list item", "Data Source ab")
            s.screenshot("drawer-en-%s" % theme)
            app.click(app.find("list item", "Data Source ab"))
            settled(app, "label", "Data Source：ab")
            app.find("radio button", "cd")
            s.screenshot("page-en-%s" % theme)
            if theme == "dark":
                app.click(app.find("radio button", "cd1"))
                refused = "This data source's file is not a database of this app; the current data source stays open"
                app.wait_toast(refused)
                s.screenshot("refused-en-dark")
                app.wait_toast_gone(refused)
                app.find("label", "Data Source：ab")
            app.click(app.find("push button", "Import"))
            settled(app, "list item", "pelomar_cd.db")
            s.screenshot("pick-en-%s" % theme)
            app.key("Escape")
            app.wait_gone("text", "Import")
            assert app.close() == 0

        # The selected data source's file turned into text while the app was closed: start-up opens
        # nothing, writes nothing, and asks which data source to open ("退出" opens none).
        with open(ab, "rb") as f:
            ab_bytes = f.read()
        with open(ab, "wb") as f:
            f.write(b"a shopping list\n")
        for lang, theme in (("zh", "dark"), ("en", "light")):
            s.seed(prefs={"themeCodeKey": theme, "languageCodeKey": lang})
            app = s.start(lang="en_US.UTF-8") if lang == "en" else s.start()
            reason = "此文件不是本应用的数据库" if lang == "zh" else "This file is not a database of this app"
            question = app.find(contains=reason, timeout=15)
            assert ab in question.name, question.name
            offered = [b.name for b in app.query("push button") if b.name in ("ab", "cd", "cd1", "stock_database.sqlite")]
            assert offered == ["cd", "stock_database.sqlite"], offered
            s.screenshot("start-refused-%s-%s" % (lang, theme))
            if lang == "zh":
                app.click(settled(app, "push button", "退出"))
                assert app.wait_exit() == 0, app.log()
                assert box(s)["selectedDateSourceKey"] == "ab"
            else:
                app.click(settled(app, "push button", "cd"))
                shows_rows(app, ["股票0", "股票1"], ["贵州茅台"])
                wait_until("cd selected", lambda: box(s).get("selectedDateSourceKey") == "cd")
                assert app.close() == 0
            with open(ab, "rb") as f:
                assert f.read() == b"a shopping list\n"
            assert not os.path.exists(ab + "-journal")
        with open(ab, "wb") as f:
            f.write(ab_bytes)


run(journey)
