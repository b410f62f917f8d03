""""#/splash" handed over without consent: the logo, after a second the consent dialog (its English texts in
a Chinese window too), a tap outside it doing nothing, "Agree" stored and the tab shell alone; a second
"#/splash" going straight on to the tab shell. Pictures in both themes."""

import time

from pelomar_e2e import run, FakeHttpServer, settled


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url}
        s.seed(stocks=1, prefs=dict(services, languageCodeKey="zh", themeCodeKey="dark"))
        app = s.start()
        settled(app, "label", "股票")
        code, output = s.run_second("pelomar://open#/splash")
        assert code == 0, "the second start ended with %s: %s" % (code, output)
        app.find("image", "pelomar")
        agree = app.find("push button", "Agree", timeout=5)
        app.find("push button", "Disagree")
        app.find("label", "Privacy Policy")
        s.screenshot("consent-zh-dark")
        # A tap outside the dialog does nothing.
        x, y, w, h = app.find("dialog", "Privacy Policy").extents()
        s.atspi.generate_mouse_event(x + w // 2, max(5, y - 40), "b1c")
        time.sleep(0.3)
        app.find("push button", "Agree")
        app.click(agree)
        settled(app, "label", "股票")
        assert not app.query("push button", "Agree"), app.dump()
        s.screenshot("tabs-after-agree")
        prefs = s.stores()["preferences"]
        assert prefs.get("has_agreed_privacy_policy") is True, prefs

        # Once agreed: the splash goes on to the tab shell after a second, without the dialog.
        code, output = s.run_second("pelomar://open#/splash")
        assert code == 0, output
        app.find("image", "pelomar")
        end = time.monotonic() + 10
        while app.query("image", "pelomar"):
            assert not app.query("push button", "Agree"), app.dump()
            assert time.monotonic() < end, app.dump()
            time.sleep(0.05)
        settled(app, "label", "股票")
        assert app.close() == 0


run(journey)
