"""A save is never lost at exit: "保存" in the stock editor while another program holds the data file, then
the window closed at once. The window stays, says "保存中...", closes by itself once the stock is written,
and the program ends with 0; a start made meanwhile waits and then runs on its own. The same with SIGTERM
(a desktop logout) in place of the close button. A file held past the busy time: the save fails, the window
stays with the page and says "失败"; saved again once the file is free, then closed."""

import signal

from pelomar_e2e import run, FakeHttpServer
from reliability_support import FileLock, close_async, open_new_stock, service_answers, sql_write
from stock_edit_support import wait_until


def journey(s):
    with FakeHttpServer(service_answers()) as srv:
        s.seed(stocks=1, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url})
        app = s.start()
        app.find(contains="股票0 ")
        open_new_stock(app, srv)
        with FileLock(s.data_file, 2.5):
            app.click(app.find("push button", "保存"))
            close_async(s)
            app.wait_text("保存中...", timeout=5)
            s.screenshot("saving")
            assert app.proc.poll() is None, "the program ended before the save"
            # A start meanwhile is not handed to the closing program (its link would be lost).
            later = s.start("pelomar://open#/about", wait=False)
        assert app.wait_exit(30) == 0, app.log()
        assert s.sql("SELECT code, name FROM stock_items WHERE code = 'sh600519' AND op_delete = 0") == [
            ("sh600519", "贵州茅台")], s.sql("SELECT code, name, op_delete FROM stock_items")
        assert s.sql("PRAGMA integrity_check") == [("ok",)]
        later.find("frame", "pelomar", timeout=40)
        assert later.proc.poll() is None, later.log()
        assert later.close() == 0, later.log()

        # SIGTERM while a save waits for the file: the same way out, and exit 0.
        sql_write(s, "DELETE FROM stock_items WHERE code = 'sh600519'")
        app = s.start()
        app.find(contains="股票0 ")
        open_new_stock(app, srv)
        with FileLock(s.data_file, 2.0):
            app.click(app.find("push button", "保存"))
            app.proc.send_signal(signal.SIGTERM)
            app.wait_text("保存中...", timeout=5)
        assert app.wait_exit(30) == 0, app.log()
        wait_until("the stock in the file",
                   lambda: s.sql("SELECT count(*) FROM stock_items WHERE code = 'sh600519'") == [(1,)])

        # Held past the busy time (5 s): the save fails and the window stays with what was typed.
        sql_write(s, "DELETE FROM stock_items WHERE code = 'sh600519'")
        app = s.start()
        app.find(contains="股票0 ")
        open_new_stock(app, srv)
        with FileLock(s.data_file, 7):
            app.click(app.find("push button", "保存"))
            close_async(s)
            app.wait_text("保存中...", timeout=5)
            app.wait_toast("失败", timeout=15)
            s.screenshot("save-failed")
            assert app.proc.poll() is None, "the program ended with the save not written"
            app.find("label", "贵州茅台")
        app.click(app.find("push button", "保存"))
        app.wait_toast("保存成功", timeout=10)
        assert app.close() == 0, app.log()
        assert s.sql("SELECT count(*) FROM stock_items WHERE code = 'sh600519'") == [(1,)]


run(journey)
