"""Both ways out of the program end it with 0 and leave the data file and the stores whole: the window's
close button, and the back key pressed twice on the tab shell (the first press only shows a hint)."""

from pelomar_e2e import run


def check_files(s):
    assert s.sql("PRAGMA integrity_check") == [("ok",)]
    assert s.sql("PRAGMA user_version") == [(13,)]
    assert s.sql("SELECT count(*) FROM stock_items") == [(3,)]
    assert s.sql("SELECT count(*) FROM note_items") == [(2,)]
    prefs = s.stores()["preferences"]
    assert prefs.get("themeCodeKey") == "light" and prefs.get("nearBSPoint") == 0.05, prefs


def journey(s):
    s.seed(stocks=3, notes=2, prefs={"themeCodeKey": "light", "nearBSPoint": 0.05})

    app = s.start()
    app.find("push button", "股票")
    assert app.close() == 0, app.log()
    check_files(s)

    app = s.start()
    app.find("push button", "股票")
    app.key("Left", ("alt",))
    app.wait_toast("再点一次退出", timeout=5)
    s.screenshot("back-hint")
    assert app.proc.poll() is None, "the first back press ended the program"
    app.key("Left", ("alt",))
    assert app.wait_exit() == 0, app.log()
    check_files(s)


run(journey)
