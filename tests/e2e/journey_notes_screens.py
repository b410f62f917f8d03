"""The notes list (its rows, the tag pop-up, a row's swipe pane, multi-select) and a stock's note page in both
languages and both themes, for a look at each picture (build/e2e/journey_notes_screens/)."""

from pelomar_e2e import run, FakeHttpServer
from note_list_support import ORDER, add_notes, note_cell, wait_order
from stock_list_support import cell, drag, long_press
from stock_edit_support import scroll_to, settled, wait_title, wait_until

TEXTS = {
    "zh": {"notes": "笔记", "tag": "标签", "stocks": "股票", "addNote": "新增 笔记", "back": "返回",
           "ask": "是否保存更改?", "dont": "不保存"},
    "en": {"notes": "Note", "tag": "Tag", "stocks": "Stock", "addNote": "Add Note", "back": "Back",
           "ask": "Do you want to save the changes?", "dont": "No Save"},
}


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=1)
        add_notes(s)
        for lang, theme in (("zh", "dark"), ("zh", "light"), ("en", "dark"), ("en", "light")):
            t = TEXTS[lang]
            s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme, "quoteServiceUrl": srv.url})
            app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
            app.click(settled(app, "push button", t["notes"]))
            wait_order(app, ORDER, ORDER)
            s.screenshot("%s-%s-list" % (lang, theme))
            app.click(app.find("push button", t["tag"]))
            app.find("check box", "X")
            s.screenshot("%s-%s-tag-popup" % (lang, theme))
            # A press beside the pop-up closes it.
            app.click(app.find("label", t["notes"]))
            app.wait_gone("check box", "X")
            drag(app, note_cell(app, "beta idea"), -700)
            s.screenshot("%s-%s-swipe-pane" % (lang, theme))
            # A tap on the open row closes its pane.
            app.click(note_cell(app, "beta idea"))
            long_press(app, note_cell(app, "Alpha plan"))
            app.find("check box", "Alpha plan")
            s.screenshot("%s-%s-multi-select" % (lang, theme))
            app.key("Escape")
            app.wait_gone("check box", "Alpha plan")

            # A stock's note page.
            app.click(app.find("push button", t["stocks"]))
            app.click(cell(app, "股票0"))
            app.click(scroll_to(app, "push button", t["addNote"]))
            wait_title(app, "股票0", "10.00")
            editor = app.find("text", t["notes"])
            s.screenshot("%s-%s-stock-note" % (lang, theme))
            # Leaving with a change asks first; its buttons read as words of this language.
            wait_until("the editor's focus", lambda: "focused" in editor.states())
            app.type_text("draft")
            app.click(app.find("push button", t["back"]))
            app.wait_text(t["ask"])
            s.screenshot("%s-%s-stock-note-leave" % (lang, theme))
            app.click(app.find("push button", t["dont"]))
            settled(app, "push button", t["addNote"])
            assert app.close() == 0


run(journey)
