"""The sayings page from the drawer's head: the default saying shown translated and marked, the stored list of
a first start; two sayings added through the bottom input dialog (an empty one refused), one chosen and shown
at the drawer's head at once and after a restart; the swipe pane editing one and refusing to edit the
default or delete the chosen one, then deleting the default; a row dragged by its handle to the top. Pictures
of the page in both themes and languages."""

import time

from pelomar_e2e import run, FakeHttpServer, settled
from stock_edit_support import wait_until
from stock_list_support import drag


def stored(s):
    return [(e["key"], e["value"], e["isSel"]) for e in s.stores()["box"].get("FamousDataKey", [])]


def row_order(app, names):
    found = [(app.find("list item", n).center()[1], n) for n in names]
    return [n for _, n in sorted(found)]


def add(app, text):
    app.click(app.find("push button", "添加名言"))
    field = settled(app, "text", "名言警句")
    app.wait_states(field, present=("focused",))
    app.type_text(text)
    app.click(app.find("push button", "保存"))
    settled(app, "list item", text)
    app.wait_gone("text", "名言警句")


def swipe_open(app, name):
    row = settled(app, "list item", name)
    drag(app, row, -row.extents()[2] * 0.5)
    return row


def drag_handle(app, row, onto):
    """Drags `row` by its handle (the icon at the row's right end) onto the row `onto`, slowly."""
    Atspi = app.session.atspi
    x, y, w, h = row.extents()
    hx, hy = x + w - 14 - 10, y + h // 2
    ty = onto.center()[1]
    Atspi.generate_mouse_event(hx, hy, "abs")
    time.sleep(0.05)
    Atspi.generate_mouse_event(hx, hy, "b1p")
    steps = 20
    for i in range(1, steps + 1):
        time.sleep(0.03)
        Atspi.generate_mouse_event(hx, int(hy + (ty - hy) * i / steps), "abs")
    time.sleep(0.1)
    Atspi.generate_mouse_event(hx, ty, "b1r")
    time.sleep(0.3)


def open_from_drawer(app, more, saying, title):
    app.click(app.find("push button", more))
    app.click(settled(app, "push button", saying))
    settled(app, "label", title)


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url}
        s.seed(stocks=1, prefs=dict(services, languageCodeKey="zh", themeCodeKey="light"))
        app = s.start()
        settled(app, "label", "股票")
        # The drawer's head shows the saying and opens the sayings page.
        open_from_drawer(app, "更多", "股票天天涨", "名言警句")
        app.find("list item", "股票天天涨")
        app.find("push button", "添加名言")
        s.screenshot("famous-zh-light")
        assert stored(s) == [("zhufuhuayu", "zhufuhuayu", True)], stored(s)

        # Adding: an empty text is refused and the dialog stays; two sayings go to the end, unselected.
        app.click(app.find("push button", "添加名言"))
        settled(app, "text", "名言警句")
        s.screenshot("add-dialog-zh-light")
        app.click(app.find("push button", "保存"))
        app.wait_toast("请输入内容")
        app.find("text", "名言警句")
        # The toast stands above the dialog.
        time.sleep(0.3)
        shot = s.screenshot("toast-over-dialog-zh-light")
        x, y, w, h = app.find(app.TOAST_ROLE, "请输入内容").extents()
        win = app.window()
        assert s.ink(shot, (x - win["x"], y - win["y"], w, h)), "the toast is not drawn in %s" % shot
        app.key("Escape")
        app.wait_gone("text", "名言警句")
        add(app, "buy low")
        add(app, "sell high")
        wait_until("two sayings stored", lambda: stored(s) == [
            ("zhufuhuayu", "zhufuhuayu", True), ("buy low", "buy low", False), ("sell high", "sell high", False)])

        # Choosing one: stored at once, and the drawer's head shows it.
        app.click(app.find("list item", "buy low"))
        wait_until("buy low chosen", lambda: [e[0] for e in stored(s) if e[2]] == ["buy low"])

        # The swipe pane: the default cannot be edited, the chosen one not deleted; another one is edited.
        swipe_open(app, "股票天天涨")
        app.click(settled(app, "push button", "编辑"))
        app.wait_toast("默认名言无法修改")
        app.wait_toast_gone("默认名言无法修改")
        swipe_open(app, "buy low")
        s.screenshot("swipe-pane-zh-light")
        app.click(settled(app, "push button", "删除"))
        app.wait_toast("选中的名言不支持删除")
        app.wait_toast_gone("选中的名言不支持删除")
        swipe_open(app, "sell high")
        app.click(settled(app, "push button", "编辑"))
        field = settled(app, "text", "名言警句")
        app.wait_states(field, present=("focused",))
        app.type_text(" now")
        app.click(app.find("push button", "保存"))
        settled(app, "list item", "sell high now")
        wait_until("the edit stored", lambda: ("sell high now", "sell high now", False) in stored(s))
        # The default saying goes while another one is chosen.
        swipe_open(app, "股票天天涨")
        app.click(settled(app, "push button", "删除"))
        wait_until("the default gone", lambda: not app.query("list item", "股票天天涨"))
        assert stored(s) == [("buy low", "buy low", True), ("sell high now", "sell high now", False)], stored(s)

        # A third saying dragged by its handle onto the first row takes its place.
        add(app, "hold")
        assert row_order(app, ["buy low", "sell high now", "hold"]) == ["buy low", "sell high now", "hold"]
        drag_handle(app, app.find("list item", "hold"), app.find("list item", "buy low"))
        wait_until("hold on top", lambda: [e[0] for e in stored(s)] == ["hold", "buy low", "sell high now"])
        wait_until("rows in the new order",
                   lambda: row_order(app, ["buy low", "sell high now", "hold"]) == ["hold", "buy low", "sell high now"])

        # Back in the drawer: its head shows the chosen saying.
        app.click(app.find("push button", "返回"))
        settled(app, "push button", "buy low")
        s.screenshot("drawer-saying-zh-light")
        app.key("Escape")
        settled(app, "label", "股票")
        assert app.close() == 0

        # After a restart: the same head and order; pictures in the other theme and language.
        for lang, theme in (("zh", "dark"), ("en", "light"), ("en", "dark")):
            s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme})
            app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
            settled(app, "label", "股票" if lang == "zh" else "Stock")
            title = "名言警句" if lang == "zh" else "Words of wisdom"
            open_from_drawer(app, "更多" if lang == "zh" else "More", "buy low", title)
            assert row_order(app, ["buy low", "sell high now", "hold"]) == ["hold", "buy low", "sell high now"]
            app.find("push button", "添加名言" if lang == "zh" else "Add words")
            s.screenshot("famous-%s-%s" % (lang, theme))
            assert app.close() == 0


run(journey)
