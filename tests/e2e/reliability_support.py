"""Faults from outside the program for the reliability journeys and the fault rounds: another process
holding the data file, a key-value box that cannot be read, a stock saved from the editor."""

import os
import shutil
import sqlite3
import threading
import time

from stock_edit_support import LISTING_PATH, listing_body, quote_body, quote_record, settled, wait_until

NAMES = [("600519", "贵州茅台")]


def service_answers():
    return {
        "/q=": (200, quote_body(quote_record("sh600519", "贵州茅台", "1500.00", "25.5", "18000", "8.1")),
                "text/plain"),
        LISTING_PATH: (200, listing_body(NAMES), "application/json; charset=utf-8"),
    }


class FileLock:
    """Another program holding the data file: an exclusive transaction for `seconds`, from a thread."""

    def __init__(self, path, seconds):
        self.path = path
        self.seconds = seconds
        self.held = threading.Event()
        self.thread = threading.Thread(target=self._hold, daemon=True)

    def _hold(self):
        con = sqlite3.connect(self.path, isolation_level=None, timeout=30)
        try:
            con.execute("BEGIN EXCLUSIVE")
            self.held.set()
            time.sleep(self.seconds)
            con.execute("COMMIT")
        finally:
            con.close()

    def __enter__(self):
        self.thread.start()
        assert self.held.wait(10), "the data file could not be locked"
        return self

    def __exit__(self, *exc):
        self.thread.join(self.seconds + 30)


def open_new_stock(app, srv):
    """From the stock list, the editor of a new stock with 600519 looked up on the fake quote service."""
    app.click(app.find("push button", "新增"))
    field = settled(app, "text", "请输入股票代码")
    app.wait_states(field, present=("focused",))
    app.type_text("6005")
    app.click(app.find("list item", "贵州茅台 600519"))
    wait_until("the quote request", lambda: any(r.startswith("/q=") for r in srv.requests))
    app.find("label", "贵州茅台")


def box_unreadable(session):
    """A folder where the key-value box should be: it cannot be read."""
    box = session.path("Documents", "yd_cache.cbor")
    if os.path.isfile(box):
        os.remove(box)
    os.makedirs(box, exist_ok=True)
    return box


def box_readable_again(session, box):
    shutil.rmtree(box)


def close_async(session):
    """The window's close button, without waiting for the end."""
    session.tool("close", "pelomar")


def sql_write(session, query, params=()):
    con = sqlite3.connect(session.data_file, timeout=30)
    try:
        con.execute(query, params)
        con.commit()
    finally:
        con.close()
