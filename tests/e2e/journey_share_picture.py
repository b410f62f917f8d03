"""A stored stock shared as a picture from the stock editor: the picture of the page and the share text are
on the clipboard, the picture lives in the app's own folder below the temporary one, and the file dialog
offers to save it: the documents folder chosen among the places, a typed folder entered with the name kept,
the open data file refused, the file written there. The drawer's share
puts the repository's address on the clipboard."""

import os

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell
from stock_edit_support import quote_body, quote_record, settled, wait_title, wait_until


def journey(s):
    answers = {"/q=": (200, quote_body(quote_record("sh600000", "股票0", "10.00", "6.2", "2900", "0.5")), "text/plain")}
    with FakeHttpServer(answers) as srv:
        s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url,
                                "repositoryUrl": "https://example.org/pelomar"})
        app = s.start()
        app.click(cell(app, "股票0"))
        settled(app, "push button", "分享")
        wait_title(app, "股票0", "10.00")
        app.click(app.find("push button", "分享"))
        app.wait_toast("已复制到剪贴板")
        folder = s.path("tmp", "pelomar_share")
        wait_until("the picture file", lambda: os.path.isdir(folder) and len(os.listdir(folder)) == 1)
        picture = os.listdir(folder)[0]
        assert picture.startswith("stock_share_") and picture.endswith(".png"), picture
        clip = s.clipboard()
        assert "image/png" in clip["formats"] or any(f.startswith("image/") for f in clip["formats"]), clip
        assert clip["image"] and clip["image"][0] > 100 and clip["image"][1] > 100, clip
        assert clip["text"] == "股票0 (sh600000)", clip
        # The file dialog offers the picture's name in the downloads folder, empty here.
        settled(app, "text", "保存")
        Text = s.atspi.Text

        def path_text():
            return Text.get_text(app.find("text", "保存").acc, 0, -1)

        wait_until("the proposed name", lambda: path_text() == s.path("Downloads", picture))
        app.find("label", "文件夹为空")
        s.screenshot("save-offered")
        app.click(app.find("push button", "文稿"))
        settled(app, "list item", "stock_database.sqlite")
        wait_until("the name kept in documents", lambda: path_text() == s.path("Documents", picture))
        # A folder typed into the field is entered and the picture's name stays.
        path_field = app.find("text", "保存")
        app.click(path_field)
        app.wait_states(path_field, present=("focused",))
        app.key("a", ("ctrl",))
        app.type_text(s.path("Downloads") + "/")
        app.key("Return")
        wait_until("the name kept in downloads", lambda: path_text() == s.path("Downloads", picture))
        # The open data file is never written over: refused inside the dialog, what was typed stays.
        database = s.path("Documents", "stock_database.sqlite")
        app.key("a", ("ctrl",))
        app.type_text(database)
        app.key("Return")
        app.wait_toast("本应用正在使用此文件，不能替换")
        assert path_text() == database, path_text()
        app.wait_states(path_field, present=("focused",))
        with open(database, "rb") as f:
            assert f.read(15) == b"SQLite format 3"
        app.wait_toast_gone("本应用正在使用此文件，不能替换")
        app.key("a", ("ctrl",))
        app.type_text(s.path("Documents", picture))
        # The editor's bar has a "保存" of its own; the dialog's comes after it, above the page.
        app.click(app.query("push button", "保存")[-1])
        app.wait_gone("text", "保存")
        app.wait_toast("成功")
        saved = s.path("Documents", picture)
        wait_until("the saved picture", lambda: os.path.exists(saved))
        with open(saved, "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        app.wait_toast_gone("成功")

        # The drawer's share: the repository's address.
        app.click(app.find("push button", "返回"))
        app.click(app.find("push button", "更多"))
        app.click(settled(app, "list item", "分享"))
        app.wait_toast("已复制到剪贴板")
        wait_until("the address on the clipboard", lambda: s.clipboard()["text"] == "https://example.org/pelomar")
        assert app.close() == 0


run(journey)
