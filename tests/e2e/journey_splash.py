""""#/splash" handed over without consent: the logo, after a second the consent dialog (its English texts in
a Chinese window too), a tap outside it and Escape doing nothing, each of its two links opening the agreement page in
the web view and back returning to the dialog, "Agree" stored and the tab shell alone; a second "#/splash"
going straight on to the tab shell. Pictures of the logo and the dialog in both themes and languages."""

import time

from pelomar_e2e import run, FakeHttpServer, settled

LINK_BLUE = "#1e6fd9"  # the links' colour, underlined
FOCUS_GROUND = "#d3e3fa"  # the ground of the link that holds the keyboard focus
PAGE = (b"<!doctype html><html><head><title>terms</title></head>"
        b"<body style='margin:0;background:#00c853'><h1>Terms</h1></body></html>")


def link_underlines(s, app):
    """The underlines of the dialog's two links, in window pixels: [(x, y, width)], top first."""
    shot = s.screenshot("links")
    w = app.window()
    x, y, width, height = app.find("label", contains="Thank you for trusting").extents()
    runs = s.colour_runs(shot, LINK_BLUE, 6, (x - w["x"], y - w["y"], width, height))
    assert runs, "no link underline in %s" % shot
    return [(rx + w["x"], ry + w["y"], rw) for rx, ry, rw in runs]


def open_link(s, app, underline, title):
    """Clicks the link text just above an underline; the agreement page opens in the web view."""
    x, y, width = underline
    asked = len([r for r in s.srv.requests if r.startswith("/protocol.html")])
    s.atspi.generate_mouse_event(x + width // 2, y - 5, "b1c")
    settled(app, "label", title)
    s.wait_colour("#00c853", 0.5, "agreement-page", timeout=20)
    requests = [r for r in s.srv.requests if r.startswith("/protocol.html")]
    assert len(requests) == asked + 1 and requests[-1] == "/protocol.html?type=app_service", s.srv.requests
    app.click(app.find("push button", "返回"))
    settled(app, "push button", "Agree")


def focus_stops(app):
    """The dialog's links that take the keyboard focus (the styled text also offers its links as objects of
    its own, which cannot take it: those are "selectable")."""
    return [n for n in app.query("link") if "selectable" not in n.states()]


def tab_to(s, app, name):
    """Presses Tab until the dialog's link `name` holds the focus; that link, and only it, is drawn on the
    focus ground."""
    link = next(n for n in focus_stops(app) if n.name == name)
    for _ in range(6):
        app.key("Tab")
        time.sleep(0.2)
        if "focused" in link.states():
            break
    app.wait_states(link, present=("focused",), timeout=2)
    shot = s.screenshot("link-focused")
    w = app.window()
    for other in focus_stops(app):
        x, y, width, height = other.extents()
        rect = (x - w["x"] - 4, y - w["y"], width + 8, height)
        grounds = s.colour_runs(shot, FOCUS_GROUND, 3, rect)
        if other.name == name:
            assert grounds, "the focused link %r has no focus ground in %s" % (name, shot)
        else:
            assert not grounds, "the link %r shows a focus ground it does not hold in %s" % (other.name, shot)
    return link


def open_by_key(s, app, name, key):
    """The link `name` reached by Tab and opened by `key`: its page opens, back returns to the dialog."""
    tab_to(s, app, name)
    asked = len([r for r in s.srv.requests if r.startswith("/protocol.html")])
    app.key(key)
    settled(app, "label", name)
    s.wait_colour("#00c853", 0.5, "agreement-page-by-key", timeout=20)
    requests = [r for r in s.srv.requests if r.startswith("/protocol.html")]
    assert len(requests) == asked + 1, s.srv.requests
    app.click(app.find("push button", "返回"))
    settled(app, "push button", "Agree")


def consent_pictures(s, lang, theme):
    s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme, "has_agreed_privacy_policy": False})
    locale = "en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8"
    app = s.start(lang=locale)
    settled(app, "label", "股票" if lang == "zh" else "Stock")
    code, output = s.run_second("pelomar://open#/splash", lang=locale)
    assert code == 0, output
    app.find("image", "pelomar")
    s.screenshot("splash-%s-%s" % (lang, theme))
    app.find("push button", "Agree", timeout=5)
    settled(app, "dialog", "Privacy Policy")
    s.screenshot("consent-%s-%s" % (lang, theme))
    tab_to(s, app, "Privacy Policy")
    assert app.close() == 0


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain"), "/protocol.html": (200, PAGE, "text/html")}) as srv:
        s.srv = srv
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                    "privacyPolicyUrl": srv.url}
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
        # Escape does nothing either: the program and the dialog stay.
        app.key("Escape")
        time.sleep(0.3)
        app.find("push button", "Agree")
        # The two links: the first one's underline comes first, the second one's last.
        underlines = link_underlines(s, app)
        open_link(s, app, underlines[0], "User Agreement")
        open_link(s, app, link_underlines(s, app)[-1], "Privacy Policy")
        # And by keyboard: each link is a Tab stop, shown while it holds the focus, opened by Return or
        # Space.
        assert [n.name for n in focus_stops(app)] == ["User Agreement", "Privacy Policy"], app.dump()
        open_by_key(s, app, "User Agreement", "Return")
        open_by_key(s, app, "Privacy Policy", "space")
        agree = app.find("push button", "Agree")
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

        # The logo and the dialog in the other theme and language (the dialog is white with its English
        # texts in either).
        for lang, theme in (("zh", "light"), ("en", "dark"), ("en", "light")):
            consent_pictures(s, lang, theme)


run(journey)
