"""The user guide from a handed-over link ("#/use"), in both languages: the page shows its title and the whole
guide as one text, and its back button returns to the tab shell."""

from pelomar_e2e import run


def journey(s):
    app = s.start()
    app.find("push button", "股票")
    code, output = s.run_second("pelomar://open#/use")
    assert code == 0, "the second start ended with %s: %s" % (code, output)
    app.find("label", "使用")
    # The whole guide, from its first line to its last.
    guide = app.find(contains="Pelomar使用说明")
    assert guide.name.endswith("导入数据源之前需要先初始化本地数据源"), guide.name[-200:]
    s.screenshot("guide-zh")
    app.click(app.find("push button", "返回"))
    app.wait_gone("label", "使用")
    app.find("push button", "股票")
    assert app.close() == 0

    s.seed(prefs={"languageCodeKey": "en"})
    app = s.start(lang="en_US.UTF-8")
    app.find("push button", "Stock")
    code, output = s.run_second("pelomar://open#/use", lang="en_US.UTF-8")
    assert code == 0, "the second start ended with %s: %s" % (code, output)
    app.find("label", "Use")
    guide = app.find(contains="Pelomar User Guide")
    assert guide.name.endswith("Initialise the local data source before importing a data source"), guide.name[-200:]
    s.screenshot("guide-en")
    app.click(app.find("push button", "Back"))
    app.wait_gone("label", "Use")
    app.find("push button", "Stock")
    assert app.close() == 0


run(journey)
