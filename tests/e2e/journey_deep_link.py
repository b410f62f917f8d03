"""A second start with a link hands it to the running program and ends with 0; the running one acts on it:
"/tabs" closes every page and opens a fresh tab shell, which starts on the stock list."""

from pelomar_e2e import run


def journey(s):
    app = s.start()
    app.click(app.find("push button", "笔记"))
    app.find("page tab", "笔记")

    code, output = s.run_second("pelomar://open#/tabs?op=search")
    assert code == 0, "the second start ended with %s: %s" % (code, output)
    app.find("page tab", "股票")
    app.wait_gone("page tab", "笔记")
    # Still the one program: the second start opened no window of its own.
    assert len(app.query("frame", "pelomar")) == 1
    assert app.proc.poll() is None


run(journey)
