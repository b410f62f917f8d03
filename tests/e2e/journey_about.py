"""About and the user guide from the stock list's drawer: the about page shows the build's version and build
number (read from the project's CMakeLists.txt), its "开源地址" hands the repository address (not the
feedback address) to the desktop browser, its back button returns to the drawer; the user guide opens from
the drawer too; a handed-over "#/about" link opens nothing. Pictures in both themes and languages."""

import os
import re
import time

from pelomar_e2e import run, FakeHttpServer, settled
from stock_edit_support import fake_browser, wait_until
from stock_list_support import wait_gone_contains

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def build_version():
    """"v<major.minor.patch> (<tweak>)" from the project's version."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(pelomar VERSION (\d+)\.(\d+)\.(\d+)\.(\d+)", f.read())
    assert m, "no project version in CMakeLists.txt"
    return "v%s.%s.%s (%s)" % m.groups()


TEXTS = {
    "zh": {"drawer": "更多", "about": "关于", "use": "使用", "back": "返回", "stock": "股票", "repo": "开源地址",
           "guide": "Pelomar使用说明"},
    "en": {"drawer": "More", "about": "About", "use": "Use", "back": "Back", "stock": "Stock", "repo": "Open Source",
           "guide": "Pelomar User Guide"},
}


def journey(s):
    version = build_version()
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url}
        # Two distinct addresses: the desktop browser must get the repository's.
        repo = srv.url + "/source-repository"
        s.seed(stocks=1, prefs=dict(services, languageCodeKey="zh", themeCodeKey="light", repositoryUrl=repo,
                                    feedbackFormUrl=srv.url + "/feedback-form"))
        browser_bin, opened = fake_browser(s)
        app = s.start(env={"PATH": browser_bin + os.pathsep + os.environ.get("PATH", "")})
        t = TEXTS["zh"]
        settled(app, "label", t["stock"])

        # "#/about" handed over opens nothing.
        code, output = s.run_second("pelomar://open#/about")
        assert code == 0, "the second start ended with %s: %s" % (code, output)
        app.find("push button", t["drawer"])
        assert not app.query("label", t["about"]), app.dump()

        # From the drawer: about, with the build's version; back leaves the drawer open.
        app.click(app.find("push button", t["drawer"]))
        app.click(settled(app, "list item", t["about"]))
        settled(app, "label", t["about"])
        app.wait_text(version, role="label")
        app.click(app.find("list item", t["repo"]))
        got = wait_until("the desktop browser", lambda: os.path.exists(opened) and open(opened).read().split())
        assert got == [repo], got
        # The page stays: the address went outside the app.
        settled(app, "label", t["about"])
        s.screenshot("about-zh-light")
        app.click(app.find("push button", t["back"]))
        app.wait_gone("label", version)
        settled(app, "list item", t["use"])
        s.screenshot("drawer-back-zh-light")

        # The user guide from the drawer.
        app.click(app.find("list item", t["use"]))
        settled(app, "label", t["use"])
        app.find(contains=t["guide"])
        app.click(app.find("push button", t["back"]))
        wait_gone_contains(app, t["guide"])
        settled(app, "list item", t["about"])
        assert app.close() == 0

        for lang, theme in (("zh", "dark"), ("en", "dark"), ("en", "light")):
            t = TEXTS[lang]
            s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme})
            app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
            settled(app, "label", t["stock"])
            app.click(app.find("push button", t["drawer"]))
            about = settled(app, "list item", t["about"])
            s.screenshot("drawer-%s-%s" % (lang, theme))
            app.click(about)
            settled(app, "label", t["about"])
            app.wait_text(version, role="label")
            s.screenshot("about-%s-%s" % (lang, theme))
            assert app.close() == 0


run(journey)
