"""A web page's alert, confirm and prompt show as the app's own dialogs, in the interface's language, and each
is answered on every path: its button, Escape, Return in a prompt's field, a tap on the mask; the page reads
the answers. A question left open when the program is closed does not hold the program."""

from pelomar_e2e import run, FakeHttpServer, settled

# One script of questions; once all are answered, the page shows what it was told.
QUESTIONS = (b"<!doctype html><html><head><meta charset='utf-8'><title>questions</title></head>"
             b"<body style='margin:0;background:#00c853'><h1>asking</h1><script>"
             b"alert('first <b>plain</b>');"
             b"var a = confirm('second');"
             b"var b = confirm('third');"
             b"var c = prompt('fourth', 'def');"
             b"var d = prompt('fifth', 'keep');"
             b"document.querySelector('h1').textContent = 'told:' + [a, b, c, String(d)].join(',');"
             b"</script></body></html>")
ONE_QUESTION = (b"<!doctype html><html><head><meta charset='utf-8'><title>question</title></head>"
                b"<body><script>confirm('left open');</script></body></html>")


def journey(s):
    with FakeHttpServer({"/form": (200, QUESTIONS, "text/html; charset=utf-8"),
                         "/open": (200, ONE_QUESTION, "text/html; charset=utf-8")}) as srv:
        steps(s, srv)


def open_feedback(app, name):
    app.click(app.find("push button", "更多" if name == "意见反馈" else "More"))
    app.click(settled(app, "list item", "关于" if name == "意见反馈" else "About"))
    app.click(settled(app, "list item", name))
    settled(app, "label", name)


def steps(s, srv):
    s.seed(stocks=1, prefs={"feedbackFormUrl": srv.url + "/form", "languageCodeKey": "zh",
                            "themeCodeKey": "light"})
    app = s.start(env={"QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility"})
    settled(app, "label", "股票")
    open_feedback(app, "意见反馈")

    # alert: the message as plain text, the asking site above it, one button.
    settled(app, "label", "first <b>plain</b>", timeout=30)
    app.find("label", srv.url + "/")
    assert not app.query("push button", "取消"), app.dump()
    assert not app.query("push button", "OK"), app.dump()
    s.screenshot("alert-zh-light")
    app.click(app.find("push button", "确定"))
    # confirm: Escape says no; the next one's 确定 says yes.
    settled(app, "label", "second")
    s.screenshot("confirm-zh-light")
    app.key("Escape")
    settled(app, "label", "third")
    app.click(app.find("push button", "确定"))
    # prompt: the page's default text, replaced by what is typed; Return answers with it.
    settled(app, "label", "fourth")
    field = app.find("text", "fourth")
    app.wait_states(field, present=("focused",))
    assert field.acc.get_text(0, -1) == "def", field.acc.get_text(0, -1)
    app.type_text("xyz")
    s.screenshot("prompt-zh-light")
    app.key("Return")
    # A tap on the mask: no answer, as cancel.
    settled(app, "label", "fifth")
    w = app.window()
    app.click(None, at=(w["x"] + 10, w["y"] + w["height"] - 10))
    app.wait_text("told:false,true,xyz,null", role="heading", timeout=20)
    app.wait_gone("label", "fifth")
    app.click(app.find("push button", "返回"))
    settled(app, "label", "关于")
    assert app.close() == 0

    # English and dark; a question still open when the program is closed.
    s.seed(prefs={"feedbackFormUrl": srv.url + "/open", "languageCodeKey": "en", "themeCodeKey": "dark"})
    app = s.start(env={"QTWEBENGINE_CHROMIUM_FLAGS": "--force-renderer-accessibility"})
    open_feedback(app, "Feedback")
    settled(app, "label", "left open", timeout=30)
    app.find("push button", "Cancel")
    app.find("push button", "Sure")
    s.screenshot("confirm-en-dark")
    assert app.close() == 0


run(journey)
