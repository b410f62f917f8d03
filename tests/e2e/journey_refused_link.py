"""In English: a handed-over data-source file whose name lacks "pelomar_" is refused with a toast, and
nothing is copied or listed."""

import os

from pelomar_e2e import run


def journey(s):
    s.seed(prefs={"languageCodeKey": "en"})
    app = s.start(lang="en_US.UTF-8")
    app.find("push button", "Stock")
    app.find("push button", "Note")

    stranger = s.path("Downloads", "evil.db")
    with open(stranger, "wb") as f:
        f.write(b"SQLite format 3\0")
    code, output = s.run_second("file://" + stranger)
    assert code == 0, "the second start ended with %s: %s" % (code, output)
    app.wait_toast("File name needs: pelomar_xxx", timeout=5)
    s.screenshot("toast")
    app.wait_toast_gone("File name needs: pelomar_xxx", timeout=5)
    copied = [f for f in os.listdir(s.path("Documents")) if f.endswith(".db")]
    assert copied == [], copied
    box = s.stores()["box"] or {}
    assert "dateSourceListKey" not in box and "selectedDateSourceKey" not in box, box


run(journey)
