"""The note editor: from the notes tab's create button a note with a title, a bold word and two codes of
stored stocks, saved with Ctrl+S (the codes stored as stock links); a tag made and given in the note tag
sheet and an asset line added with its live yield; a tap on a stock link in the viewing state opens that
stock's editor; back with nothing changed leaves at once. Then, in English and dark: a new note left with
the back arrow while it holds text asks, and "do not save" stores nothing; the window's close button over a
typed note asks too, and the program ends once answered; Save and at once Done, or Save and at once
back, stores the note once and leaves. Both states pictured in both themes and languages."""

import json
import time

from pelomar_e2e import run, settled, JourneyFailed

TEXTS = {
    "zh": {"notes": "笔记", "create": "新增", "title": "标题", "editor": "笔记", "saved": "保存成功",
           "tags": "标签", "new": "新建", "save": "保存", "confirm": "确认", "assets": "资产",
           "asset_name": "资产名", "buy": "买入价格", "sell": "卖出价格", "rate": "收益率: +25.0%",
           "back": "返回", "ask": "是否保存更改?", "dont": "不保存", "done": "完成"},
    "en": {"notes": "Note", "create": "Add", "title": "Title", "editor": "Note", "saved": "Save success",
           "tags": "Tag", "new": "New", "save": "Save", "confirm": "Confirm", "assets": "Asset",
           "asset_name": "Asset Name", "buy": "Buy Price", "sell": "Sell Price", "rate": "Yield: +25.0%",
           "back": "Back", "ask": "Do you want to save the changes?", "dont": "No Save", "done": "Done"},
}

CONTROL = 1 << 2
ALT = 1 << 3
LEFT = 0xff51
KEYSYMS = {"b": 0x62, "s": 0x73, "Return": 0xff0d}


def chord(app, key):
    """Ctrl + key, held through the accessibility bus's modifier lock."""
    Atspi = app.session.atspi
    Atspi.generate_keyboard_event(CONTROL, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        Atspi.generate_keyboard_event(KEYSYMS[key], None, Atspi.KeySynthType.SYM)
        time.sleep(0.05)
    finally:
        Atspi.generate_keyboard_event(CONTROL, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
    time.sleep(0.1)


def chords(app, keys):
    """Ctrl + each key in turn, with no pause between them."""
    Atspi = app.session.atspi
    Atspi.generate_keyboard_event(CONTROL, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        for key in keys:
            Atspi.generate_keyboard_event(KEYSYMS[key], None, Atspi.KeySynthType.SYM)
        time.sleep(0.05)
    finally:
        Atspi.generate_keyboard_event(CONTROL, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
    time.sleep(0.1)


def save_then_back(app):
    """Ctrl+S and at once Alt+Left (the back key), with no pause between them."""
    Atspi = app.session.atspi
    for mask, sym in ((CONTROL, KEYSYMS["s"]), (ALT, LEFT)):
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
        try:
            Atspi.generate_keyboard_event(sym, None, Atspi.KeySynthType.SYM)
        finally:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
    time.sleep(0.1)


def wait_for(what, check, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise JourneyFailed("waited in vain for " + what)


def open_new_note(app, t):
    app.click(settled(app, "push button", t["notes"]))
    app.find("page tab", t["notes"])
    app.click(settled(app, "push button", t["create"]))
    return settled(app, "text", t["title"])


def notes(s):
    return s.sql("SELECT id, title, content FROM note_items ORDER BY id")


def journey(s):
    s.seed(stocks=3, prefs={"languageCodeKey": "zh", "themeCodeKey": "light"})
    t = TEXTS["zh"]
    app = s.start()

    # A new note: the title, then Tab to the body, a bold word and two stock codes.
    title = open_new_note(app, t)
    before = len(notes(s))
    app.click(title)
    app.type_text("Plan")
    app.key("Tab")
    app.type_text("600000 and ")
    chord(app, "b")
    app.type_text("bold")
    chord(app, "b")
    app.type_text(" sh600001 now")
    s.screenshot("editing-zh-light")
    chord(app, "s")
    app.wait_toast(t["saved"])
    rows = wait_for("the stored note", lambda: len(notes(s)) == before + 1 and notes(s))
    note_id, stored_title, content = rows[-1]
    assert stored_title == "Plan", rows
    assert json.loads(content) == [
        {"insert": "600000", "attributes": {"link": "pelomar://stock/sh600000"}},
        {"insert": " and "},
        {"insert": "bold", "attributes": {"bold": True}},
        {"insert": " "},
        {"insert": "sh600001", "attributes": {"link": "pelomar://stock/sh600001"}},
        {"insert": " now\n"},
    ], content

    # The viewing state once the focus has gone: the bottom bar of a stored note.
    tags = settled(app, "push button", t["tags"])
    app.click(tags)
    app.click(settled(app, "push button", t["new"]))
    app.click(settled(app, "text", t["tags"]))
    app.type_text("T1")
    app.click(settled(app, "push button", t["save"]))
    chip = settled(app, "check box", "T1")
    assert "checked" not in chip.states()
    app.click(chip)
    wait_for("the chip picked", lambda: "checked" in app.find("check box", "T1").states())
    s.screenshot("tag-sheet-zh-light")
    app.click(app.find("push button", t["confirm"]))
    app.wait_gone("check box", "T1")
    app.wait_text(t["tags"] + " T1")
    assert s.sql("SELECT g.name FROM note_tags l JOIN note_item_tags g ON g.id = l.tag_id WHERE l.note_id = ?",
                 (note_id,)) == [("T1",)]

    app.click(settled(app, "push button", t["assets"]))
    app.click(settled(app, "text", t["asset_name"]))
    app.type_text("Fund")
    app.click(app.find("text", t["buy"]))
    app.type_text("10")
    app.click(app.find("text", t["sell"]))
    app.type_text("12.5")
    app.wait_text(t["rate"])
    s.screenshot("asset-dialog-zh-light")
    save = app.query("push button", t["save"])
    app.click(save[-1])
    app.wait_gone("text", t["asset_name"])
    app.wait_text("Fund %s 10 %s 12.5 %s +25.0%%" % (t["buy"], t["sell"], t["rate"].split(":")[0]))
    assert s.sql("SELECT name, buy_amount, sell_amount FROM note_assets WHERE note_id = ?", (note_id,)) == [
        ("Fund", "10", "12.5")]
    s.screenshot("viewing-zh-light")

    # A plain tap on the first stock link opens that stock's editor.
    editor = app.find("text", t["editor"])
    x, y, w, h = editor.extents()
    Atspi = s.atspi
    Atspi.generate_mouse_event(x + 12, y + 10, "abs")
    time.sleep(0.05)
    Atspi.generate_mouse_event(x + 12, y + 10, "b1c")
    wait_for("the stock editor of 股票0", lambda: len(app.query("label", "股票0")) == 2)
    s.screenshot("stock-link-opened")
    app.click(settled(app, "push button", t["back"]))
    app.wait_gone("label", "股票0")

    # Nothing changed since the save: back leaves without a question.
    app.click(settled(app, "push button", t["back"]))
    app.find("page tab", t["notes"])
    assert not app.query(name=t["ask"])
    assert s.sql("SELECT title FROM note_items WHERE id = ?", (note_id,)) == [("Plan",)]
    assert app.close() == 0

    # After a restart the note of that id opens again from its row with everything it was given.
    app = s.start()
    app.click(settled(app, "push button", t["notes"]))
    (row_title,), = s.sql("SELECT title FROM note_items WHERE id = ?", (note_id,))
    app.click(settled(app, "push button", row_title))
    title = settled(app, "text", t["title"])
    Text = s.atspi.Text
    wait_for("the stored title", lambda: Text.get_text(title.acc, 0, -1) == "Plan")
    editor = app.find("text", t["editor"])
    wait_for("the stored text", lambda: Text.get_text(editor.acc, 0, -1).startswith("600000 and bold sh600001 now"))
    app.wait_text(t["tags"] + " T1")
    app.find(contains="Fund %s 10" % t["buy"])

    # The back arrow with a change asks; "bu baochun" keeps the stored note as it was.
    app.click(title)
    app.type_text("X")
    app.click(app.find("push button", t["back"]))
    app.wait_text(t["ask"])
    app.click(settled(app, "push button", t["dont"]))
    app.find("page tab", t["notes"])
    assert s.sql("SELECT title, content FROM note_items WHERE id = ?", (note_id,)) == [("Plan", content)]
    assert app.close() == 0

    # English, dark: a note typed and left by the back arrow asks; "do not save" stores nothing.
    s.seed(prefs={"languageCodeKey": "en", "themeCodeKey": "dark"})
    t = TEXTS["en"]
    app = s.start(lang="en_US.UTF-8")
    title = open_new_note(app, t)
    app.click(title)
    app.type_text("Draft")
    app.key("Tab")
    app.type_text("some words 600002")
    s.screenshot("editing-en-dark")
    app.click(app.find("push button", t["back"]))
    app.wait_text(t["ask"])
    s.screenshot("leave-question-en-dark")
    app.click(settled(app, "push button", t["dont"]))
    app.find("page tab", t["notes"])
    assert len(notes(s)) == before + 1, notes(s)

    # Saved with Done's sibling, the Save button, it turns to the viewing state.
    title = open_new_note(app, t)
    app.click(title)
    app.type_text("Dark")
    app.key("Tab")
    app.type_text("words for 600002")
    app.click(app.find("push button", t["save"]))
    app.wait_toast(t["saved"])
    settled(app, "push button", t["assets"])
    s.screenshot("viewing-en-dark")
    assert notes(s)[-1][1] == "Dark"

    # Save and at once Done (Ctrl+S, Ctrl+Enter): Done waits for the save under way and leaves; the note
    # is stored once, with what was typed.
    app.click(settled(app, "push button", t["back"]))
    app.find("page tab", t["notes"])
    count = len(notes(s))
    title = open_new_note(app, t)
    app.click(title)
    app.type_text("Quick")
    app.key("Tab")
    app.type_text("saved and left")
    chords(app, ["s", "Return"])
    app.wait_gone("text", t["title"])
    app.find("page tab", t["notes"])
    rows = wait_for("the quick note", lambda: len(notes(s)) == count + 1 and notes(s))
    assert rows[-1][1] == "Quick" and "saved and left" in rows[-1][2], rows
    assert not app.query(name=t["ask"])

    # Save and at once back (Ctrl+S, Alt+Left): back waits for the save under way, then leaves, the note
    # stored once, nothing asked.
    count = len(notes(s))
    title = open_new_note(app, t)
    app.click(title)
    app.type_text("Backed")
    app.key("Tab")
    app.type_text("saved then back")
    save_then_back(app)
    app.wait_gone("text", t["title"])
    app.find("page tab", t["notes"])
    rows = wait_for("the backed note", lambda: len(notes(s)) == count + 1 and notes(s))
    assert rows[-1][1] == "Backed" and "saved then back" in rows[-1][2], rows
    assert not app.query(name=t["ask"])
    assert app.close() == 0

    # The window's close button with a typed note asks first and the window stays until the answer;
    # "do not save" then ends the program without the note.
    app = s.start(lang="en_US.UTF-8")
    title = open_new_note(app, t)
    app.click(title)
    app.type_text("Closing")
    stored = notes(s)
    s.tool("close", "pelomar")
    app.wait_text(t["ask"])
    assert app.proc.poll() is None, "the close button ended the program over a typed note"
    s.screenshot("close-question-en-dark")
    app.click(settled(app, "push button", t["dont"]))
    assert app.wait_exit() == 0, app.log()
    assert notes(s) == stored, notes(s)

    # The other two pictures: English light and Chinese dark.
    for lang, theme, locale in (("en", "light", "en_US.UTF-8"), ("zh", "dark", "zh_CN.UTF-8")):
        s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme})
        t = TEXTS[lang]
        app = s.start(lang=locale)
        title = open_new_note(app, t)
        app.click(title)
        app.type_text("Look")
        app.key("Tab")
        app.type_text("600000 and 600001")
        s.screenshot("editing-%s-%s" % (lang, theme))
        chord(app, "s")
        app.wait_toast(t["saved"])
        settled(app, "push button", t["assets"])
        s.screenshot("viewing-%s-%s" % (lang, theme))
        assert app.close() == 0


run(journey)
