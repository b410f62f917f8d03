"""The in-app web page while pages load: an alert() of a page that is still loading can be answered (the
loading indicator does not cover it); a page that never finishes loading is left with Escape while its
indicator shows; pop-ups a page opens by itself while it loads are refused (no desktop browser starts), and
a link the user clicks that asks for a new window goes to the desktop browser."""

import http.server
import os
import threading
import time

from pelomar_e2e import run, settled
from stock_edit_support import click_in_page, fake_browser, wait_until

ALERT = (b"<!doctype html><html><head><meta charset='utf-8'><title>alert</title></head>"
         b"<body style='margin:0;background:#00c853'><script>alert('hello');</script><h1>answered</h1>")
STALL = b"<!doctype html><html><head><title>stall</title></head><body style='margin:0;background:#ff6d00'><h1>"
POPUPS = (b"<!doctype html><html><head><meta charset='utf-8'><title>popups</title></head><body>"
          b"<p><a id='popup' href='/popup-target' target='_blank' style='font-size:40px'>popup-link</a></p>"
          b"<script>window.open('/opened1'); window.open('/opened2'); window.open('/opened3');</script>"
          b"</body></html>")


class Server:
    """Answers the feedback form's address with the next page of `pages` on each visit: a page either whole
    (its length sent) or cut off and held open, so that it never finishes loading."""

    def __init__(self, pages):
        self.pages = list(pages)
        self.requests = []
        self.release = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                server.requests.append(self.path)
                if not self.path.startswith("/form") or not server.pages:
                    self.send_error(404)
                    return
                body, whole = server.pages.pop(0)
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body) + (0 if whole else 100000)))
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                if not whole:
                    server.release.wait(120)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.release.set()
        self.httpd.shutdown()
        self.httpd.server_close()


def open_feedback(app):
    app.click(settled(app, "list item", "意见反馈"))
    settled(app, "label", "意见反馈")


def journey(s):
    srv = Server([(ALERT, False), (STALL, False), (POPUPS, True)])
    try:
        s.seed(stocks=1, prefs={"feedbackFormUrl": srv.url + "/form", "languageCodeKey": "zh",
                                "themeCodeKey": "light"})
        browser_bin, opened = fake_browser(s)
        app = s.start(env={"PATH": browser_bin + os.pathsep + os.environ.get("PATH", ""),
                           "QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility",
                           "QT_LOGGING_RULES": "pelomar.web.info=true"})
        settled(app, "label", "股票")
        app.click(app.find("push button", "更多"))
        app.click(settled(app, "list item", "关于"))
        settled(app, "label", "关于")

        # alert() while the page loads: its dialog shows, with no loading indicator over it, and is answered.
        open_feedback(app)
        ok = app.find("push button", "确定", timeout=30)
        app.wait_gone("label", "加载中...", timeout=10)
        s.screenshot("alert-while-loading")
        app.click(ok)
        app.wait_gone("push button", "确定")
        assert not app.query("label", "加载中..."), app.dump()
        app.wait_text("answered", role="label")
        # The page goes on loading (its server holds the rest back); its back button leaves it.
        app.click(app.find("push button", "返回"))
        settled(app, "label", "关于")
        wait_until("the web page gone", lambda: not app.query("document web"))

        # A page that never finishes loading: the indicator shows, and Escape still leaves the page.
        open_feedback(app)
        app.find("label", "加载中...", timeout=30)
        s.screenshot("loading")
        app.key("Escape")
        settled(app, "label", "关于")
        app.wait_gone("label", "加载中...")
        wait_until("the web page gone", lambda: not app.query("document web"))

        # Pop-ups the page opens by itself are refused; the user's click on a new-window link is not.
        open_feedback(app)
        link = app.find("link", "popup-link", timeout=30)
        app.wait_gone("label", "加载中...", timeout=20)
        wait_until("the three refusals in the log", lambda: app.log().count("new window refused") >= 3)
        time.sleep(0.5)
        assert not os.path.exists(opened), open(opened).read()
        click_in_page(app, link)
        wait_until("the desktop browser", lambda: os.path.exists(opened) and open(opened).read().strip())
        assert open(opened).read().split() == [srv.url + "/popup-target"], open(opened).read()
        for path in ("/opened1", "/opened2", "/opened3", "/popup-target"):
            assert path not in srv.requests, srv.requests
        s.screenshot("popups-refused")
        app.click(app.find("push button", "返回"))
        settled(app, "label", "关于")
        assert app.close() == 0
    finally:
        srv.close()


run(journey)
