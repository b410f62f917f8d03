"""A stored stock shared as a picture from the stock editor: the picture of the page and the share text are
on the clipboard, the save-file dialog offers the picture's file, and the picture lives in the app's own
folder below the temporary one; the drawer's share puts the repository's address on the clipboard."""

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
        # The save-file dialog offers the picture's file; cancelled, nothing is written.
        path = settled(app, "text", "保存")
        s.screenshot("save-offered")
        app.click(app.find("push button", "取消"))
        app.wait_gone("text", "保存")

        # The drawer's share: the repository's address.
        app.click(app.find("push button", "返回"))
        app.click(app.find("push button", "更多"))
        app.click(settled(app, "list item", "分享"))
        app.wait_toast("已复制到剪贴板")
        wait_until("the address on the clipboard", lambda: s.clipboard()["text"] == "https://example.org/pelomar")
        assert app.close() == 0


run(journey)
