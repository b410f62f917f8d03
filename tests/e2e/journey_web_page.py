"""The in-app web page: about's "Feedback" row opens the feedback form's address (a local page here) in the
web view, the engine loads it from the server and draws it, and the page's back button returns to about."""

from pelomar_e2e import run, FakeHttpServer, settled

PAGE = (b"<!doctype html><html><head><title>form</title></head>"
        b"<body style='margin:0;background:#00c853'><h1>Form</h1></body></html>")


def journey(s):
    with FakeHttpServer({"/form": (200, PAGE, "text/html; charset=utf-8")}) as srv:
        s.seed(stocks=1, prefs={"feedbackFormUrl": srv.url + "/form", "languageCodeKey": "zh",
                                "themeCodeKey": "light"})
        app = s.start()
        settled(app, "label", "股票")
        app.click(app.find("push button", "更多"))
        app.click(settled(app, "list item", "关于"))
        settled(app, "label", "关于")
        app.click(settled(app, "list item", "意见反馈"))
        settled(app, "label", "意见反馈")
        # Drawn by the engine: the page's green fills the window below the app bar (92 % of it), with no dim
        # of the loading indicator over it. The first load of the engine gets the longer wait.
        s.wait_colour("#00c853", 0.85, "web-page", timeout=20)
        assert "/form" in srv.requests, srv.requests
        # The engine found the views' shared OpenGL context (without it, it warns and draws without OpenGL).
        log = app.log()
        assert "qt.webenginecontext" in log, log[-2000:]  # the engine's report of its OpenGL set-up
        for warning in ("WebEngineContext used before", "OpenGL resource sharing is not set up"):
            assert warning not in log, log[-2000:]
        app.click(app.find("push button", "返回"))
        settled(app, "label", "关于")
        assert app.close() == 0


run(journey)
