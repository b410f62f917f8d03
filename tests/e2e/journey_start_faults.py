"""Starts under faults from outside. A data file held by another program at start: the list says "失败"
instead of showing an empty list as if there were no stocks, and "刷新" reads it again once it is free.
A key-value box that cannot be read (the chosen data source unknown): no other file is opened or written
in its place; a question names the box and offers the data-source files of the documents folder, and only
the one picked is opened."""

import os
import sqlite3

from pelomar_e2e import run, settled
from reliability_support import FileLock, box_readable_again, box_unreadable
from stock_list_support import cell


def make_source(session, name, stocks):
    """A second data-source file in the documents folder, with the given stock names."""
    path = session.path("Documents", "pelomar_%s.db" % name)
    con = sqlite3.connect(session.data_file)
    try:
        con.execute("VACUUM INTO ?", (path,))
    finally:
        con.close()
    con = sqlite3.connect(path)
    try:
        con.execute("DELETE FROM stock_items")
        for i, n in enumerate(stocks):
            con.execute("INSERT INTO stock_items (market_type, code, name) VALUES ('sh', ?, ?)", ("sh60000%d" % i, n))
        con.commit()
    finally:
        con.close()
    return path


def journey(s):
    s.seed(stocks=3)
    # Held past the busy time of the first read.
    with FileLock(s.data_file, 8):
        app = s.start()
        app.wait_toast("失败", timeout=15)
        s.screenshot("locked")
        assert not app.query(contains="股票0 ")
    app.click(app.find("push button", "刷新"))
    cell(app, "股票0", timeout=15)
    cell(app, "股票2")
    assert app.close() == 0, app.log()

    # The box cannot be read: the question, not the default file.
    make_source(s, "mine", ["甲股票", "乙股票"])
    default = s.data_file
    os.rename(default, s.path("Documents", "pelomar_old.db"))
    box = box_unreadable(s)
    app = s.start()
    question = app.find(contains="无法读取已选的数据源", timeout=15)
    assert box in question.name, question.name
    names = [b.name for b in app.query("push button") if b.name.endswith(".db")]
    assert names == ["pelomar_mine.db", "pelomar_old.db"], names
    app.find("push button", "退出")
    s.screenshot("question")
    assert not os.path.exists(default), "the default file was made"
    # Escape does not lose the question.
    app.key("Escape")
    app.click(settled(app, "push button", "pelomar_mine.db"))
    cell(app, "甲股票", timeout=15)
    cell(app, "乙股票")
    s.screenshot("chosen")
    assert app.close() == 0, app.log()
    assert not os.path.exists(default), "the default file was made"
    assert os.path.isdir(box), "the box was replaced"

    # "退出" ends the program with 0, having opened nothing.
    app = s.start()
    app.click(settled(app, "push button", "退出"))
    assert app.wait_exit() == 0, app.log()
    assert not os.path.exists(default)
    box_readable_again(s, box)


run(journey)
