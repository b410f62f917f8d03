"""The rich-text editor on its trial page: two lines typed, one word made bold and red with the toolbar and
another bold with Ctrl+B, a picture pasted from the clipboard, undone and redone, another picked through the
toolbar's picture button in the app's file dialog (which lists pictures only), then stored; the stored JSON
holds exactly that. Pictures of the editor and its colour row in both themes and languages."""

import json
import os
import struct
import subprocess
import time
import zlib

from pelomar_e2e import run, settled, JourneyFailed

TEXTS = {
    "zh": {"editor": "笔记", "bold": "加粗", "colour": "文字颜色", "red": "红色", "save": "保存",
           "saved": "保存成功", "undo": "撤销", "picture": "插入图片"},
    "en": {"editor": "Note", "bold": "Bold", "colour": "Text colour", "red": "Red", "save": "Save",
           "saved": "Save success", "undo": "Undo", "picture": "Insert picture"},
}

# Modifier masks, held through the accessibility bus's modifier lock.
SHIFT = 1 << 0
CONTROL = 1 << 2
KEYS = {"b": 0x62, "v": 0x76, "z": 0x7A, "End": 0xFF57, "Home": 0xFF50, "Left": 0xFF51, "Right": 0xFF53,
        "Up": 0xFF52, "Down": 0xFF54}


def chord(app, modifiers, key, times=1):
    """Holds the modifiers while `key` is pressed `times` times."""
    Atspi = app.session.atspi
    mask = 0
    for m in modifiers:
        mask |= m
    if mask:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        for _ in range(times):
            Atspi.generate_keyboard_event(KEYS[key], None, Atspi.KeySynthType.SYM)
            time.sleep(0.03)
    finally:
        if mask:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
    time.sleep(0.1)


def png(width, height, rgb):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def open_trial(s, app, t):
    """The trial page opens at start (PELOMAR_TRIAL_ROUTE)."""
    return settled(app, "text", t["editor"])


def stored_note(s):
    rows = s.sql("SELECT r_note FROM stock_items WHERE id = 1")
    return json.loads(rows[0][0]) if rows and rows[0][0] else None


def wait_for(what, check, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise JourneyFailed("waited in vain for " + what)


def journey(s):
    trial = {"PELOMAR_TRIAL_ROUTE": "/richtexttrial"}
    s.seed(stocks=1, prefs={"languageCodeKey": "zh", "themeCodeKey": "light"})
    t = TEXTS["zh"]
    app = s.start(env=trial)
    editor = open_trial(s, app, t)
    app.click(editor)
    app.type_text("hello world")
    app.key("Return")
    app.type_text("second line")

    # "world" bold and red with the toolbar.
    chord(app, [], "Up")
    chord(app, [], "End")
    chord(app, [SHIFT], "Left", 5)
    app.click(app.find("push button", t["bold"]))
    app.click(app.find("push button", t["colour"]))
    red = settled(app, "push button", t["red"])
    s.screenshot("colour-row-zh-light")
    app.click(red)
    app.wait_gone("push button", t["red"])

    # "second" bold with Ctrl+B.
    chord(app, [], "Down")
    chord(app, [], "Home")
    chord(app, [SHIFT], "Right", 6)
    chord(app, [CONTROL], "b")

    # A picture from the clipboard, pasted at the end of the text.
    picture = s.path("tmp", "pasted.png")
    with open(picture, "wb") as f:
        f.write(png(120, 60, (0x21, 0x96, 0xF3)))
    owner = subprocess.Popen([os.path.join(s.build_dir, "tests", "pelomar_e2e_tool"), "clipboard", picture],
                             env=s.base_env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        assert owner.stdout.readline().strip() == "ready"
        chord(app, [], "End")
        chord(app, [CONTROL], "v")
        folder = s.path("Documents", "pelomar-pictures")
        files = wait_for("the pasted picture's file", lambda: os.path.isdir(folder) and os.listdir(folder))
        assert len(files) == 1 and files[0].startswith("image-file-") and files[0].endswith(".png"), files
    finally:
        owner.stdin.close()
        owner.wait(timeout=10)
    pasted = os.path.join(folder, files[0])
    with open(pasted, "rb") as f, open(picture, "rb") as g:
        assert f.read() == g.read(), "the pasted file is not the clipboard's own PNG"
    s.screenshot("pasted-zh-light")

    # Undo takes the picture out, redo puts it back.
    chord(app, [CONTROL], "z")
    app.click(app.find("push button", t["save"]))
    app.wait_toast(t["saved"])
    undone = stored_note(s)
    assert all(not isinstance(op["insert"], dict) for op in undone), undone
    chord(app, [CONTROL, SHIFT], "z")
    app.wait_toast_gone(t["saved"])
    app.click(app.find("push button", t["save"]))
    app.wait_toast(t["saved"])

    # A picture chosen through the toolbar: the app's file dialog opens on the pictures folder and lists
    # its pictures (whatever the case of their ending), not the text beside them.
    os.makedirs(s.path("Pictures"), exist_ok=True)
    chosen = s.path("Pictures", "Green.PNG")
    with open(chosen, "wb") as f:
        f.write(png(40, 30, (0x4C, 0xAF, 0x50)))
    with open(s.path("Pictures", "notes.txt"), "w") as f:
        f.write("not a picture\n")
    chord(app, [CONTROL], "End")
    app.wait_toast_gone(t["saved"])
    app.click(app.find("push button", t["picture"]))
    settled(app, "text", t["picture"])
    settled(app, "list item", "Green.PNG")
    assert not app.query("list item", "notes.txt"), app.dump()
    s.screenshot("picture-dialog-zh-light")
    app.click(app.find("list item", "Green.PNG"))
    app.click(app.find("push button", "确定"))
    app.wait_gone("list item", "Green.PNG")
    files = wait_for("the chosen picture's copy", lambda: len(os.listdir(folder)) == 2 and sorted(os.listdir(folder)))
    picked = os.path.join(folder, next(f for f in files if f != os.path.basename(pasted)))
    with open(picked, "rb") as f, open(chosen, "rb") as g:
        assert f.read() == g.read(), "the inserted file is not the chosen PNG"
    # The editor has the focus back: typing goes on after the picture.
    app.wait_states(app.find("text", t["editor"]), present=("focused",))
    app.click(app.find("push button", t["save"]))
    app.wait_toast(t["saved"])

    expected = [
        {"insert": "hello "},
        {"insert": "world", "attributes": {"bold": True, "color": "#F44336"}},
        {"insert": "\n"},
        {"insert": "second", "attributes": {"bold": True}},
        {"insert": " line"},
        {"insert": {"image": pasted}},
        {"insert": {"image": picked}},
        {"insert": "\n"},
    ]
    try:
        wait_for("the stored note", lambda: stored_note(s) == expected)
    except JourneyFailed:
        raise JourneyFailed("stored %r, not %r" % (stored_note(s), expected))
    assert app.close() == 0

    # The stored note opens again, in the other language and theme.
    for lang, theme in (("en", "dark"), ("zh", "dark"), ("en", "light")):
        t = TEXTS[lang]
        s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme})
        app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8", env=trial)
        open_trial(s, app, t)
        settled(app, "push button", t["undo"])
        s.screenshot("note-%s-%s" % (lang, theme))
        app.click(app.find("push button", t["colour"]))
        settled(app, "push button", t["red"])
        s.screenshot("colour-row-%s-%s" % (lang, theme))
        app.key("Escape")
        app.wait_gone("push button", t["red"])
        assert app.close() == 0


run(journey)
