"""The settings page from the stock list's drawer: the theme set to light and the language to English (by keys) on
the selection page, the whole app following at once and after a restart; the near threshold chosen; the sayings'
default shown at the drawer's head. Pictures of both pages in both themes and languages."""

from pelomar_e2e import run, FakeHttpServer, settled


def open_settings(app, drawer, title):
    app.click(app.find("push button", drawer))
    app.click(settled(app, "list item", title))
    settled(app, "label", title)


def tab_to(app, name, presses=12):
    """Presses Tab until the list item of that name holds the focus."""
    row = app.find("list item", name)
    for _ in range(presses):
        app.key("Tab")
        if "focused" in row.states():
            return row
    raise AssertionError("Tab never reached %r" % name)


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url}
        s.seed(stocks=1, prefs=dict(services, languageCodeKey="zh", themeCodeKey="dark"))
        app = s.start()
        settled(app, "label", "股票")
        app.click(app.find("push button", "更多"))
        app.wait_text("股票天天涨")
        app.click(settled(app, "list item", "设置"))
        settled(app, "label", "设置")
        app.find("list item", "深色模式 已开启")
        app.find("list item", "多语言 中文")
        app.find("list item", "临近买卖点 3%")
        app.find("label", "股票")
        s.screenshot("settings-zh-dark")

        # The theme: the selection page marks the current mode; light goes back at once.
        app.click(app.find("list item", "深色模式 已开启"))
        settled(app, "list item", "跟随系统")
        s.screenshot("select-theme-zh-dark")
        app.click(app.find("list item", "浅色模式"))
        settled(app, "list item", "深色模式 已关闭")
        s.screenshot("settings-zh-light")

        # The near threshold: 15 %.
        app.click(app.find("list item", "临近买卖点 3%"))
        settled(app, "list item", "15%")
        s.screenshot("select-near-zh-light")
        app.click(app.find("list item", "15%"))
        settled(app, "list item", "临近买卖点 15%")

        # The language, by keys: Tab reaches the row, Return opens it, Space picks a choice.
        tab_to(app, "多语言 中文")
        app.key("Return")
        settled(app, "list item", "English")
        tab_to(app, "English")
        app.key("space")
        settled(app, "label", "Setting")
        app.find("list item", "Dark mode Disabled")
        app.find("list item", "Multi language English")
        app.find("list item", "Near BS point 15%")
        app.find("label", "Stock")
        s.screenshot("settings-en-light")
        app.click(app.find("list item", "Dark mode Disabled"))
        settled(app, "list item", "follow system")
        s.screenshot("select-theme-en-light")
        app.click(app.find("push button", "Back"))
        settled(app, "label", "Setting")
        assert app.close() == 0

        prefs = s.stores()["preferences"]
        assert prefs.get("themeCodeKey") == "light", prefs
        assert prefs.get("languageCodeKey") == "en", prefs
        assert abs(prefs.get("nearBSPoint") - 0.15) < 1e-12, prefs

        # After a restart: English and light from the first frame.
        app = s.start(lang="en_US.UTF-8")
        settled(app, "label", "Stock")
        open_settings(app, "More", "Setting")
        app.find("list item", "Dark mode Disabled")
        app.find("list item", "Near BS point 15%")
        # Back to dark for the English pictures in the dark theme.
        app.click(app.find("list item", "Dark mode Disabled"))
        app.click(settled(app, "list item", "Dark mode"))
        settled(app, "list item", "Dark mode Enabled")
        s.screenshot("settings-en-dark")
        app.click(app.find("list item", "Near BS point 15%"))
        settled(app, "list item", "20%")
        s.screenshot("select-near-en-dark")
        app.click(app.find("push button", "Back"))
        assert app.close() == 0


run(journey)
