"""The trade list from the stock list's trade button: two seeded open trades and one completed (never listed),
a trade edited through the trade dialog (its type radio buttons, opening price, a partial close, a new date
from the date picker), then closed in full as a short trade so that it leaves the list, and the other deleted
through its confirmation; Up and Down between the cards; the list, the dialog and the picker pictured in both
themes and languages."""

import datetime
import sqlite3
import time

from pelomar_e2e import run, FakeHttpServer, JourneyFailed, focus_by_tab, settled
from stock_list_support import quote_answer, wait_sql
from stock_edit_support import wait_until

END = 0xFF57
BACKSPACE = 0xFF08

TRADE_COLUMNS = "SELECT trade_type, open_price, open_shares, close_price, close_shares, trade_date FROM stock_trades"


def local_midnight(year, month, day):
    return int(datetime.datetime(year, month, day).timestamp())


def seed_trades(s):
    """股票0 bought on 10 March, 股票1 sold first on 1 February, and a completed trade of 股票0."""
    con = sqlite3.connect(s.data_file)
    try:
        con.execute("DELETE FROM stock_trades")
        now = int(time.time())
        rows = [(1, 1, 0, "9", "100", None, None, "2026-03-10"),
                (2, 2, 1, "12", "200", None, None, "2026-02-01"),
                (3, 1, 0, "8", "100", "9", "100", "2026-01-05")]
        for tid, stock, kind, op, os_, cp, cs, day in rows:
            y, m, d = map(int, day.split("-"))
            con.execute("INSERT INTO stock_trades (id, created_at, update_at, stock_id, trade_type, open_price,"
                        " open_shares, close_price, close_shares, trade_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        (tid, now, now, stock, kind, op, os_, cp, cs, local_midnight(y, m, d)))
        con.commit()
    finally:
        con.close()


def key_sym(app, sym):
    Atspi = app.session.atspi
    Atspi.generate_keyboard_event(sym, None, Atspi.KeySynthType.SYM)
    time.sleep(0.05)


def retype(app, name, text):
    """Replaces the text of the named field: a click into it, End, erase, type; waits for the field to hold
    it. A dialog that has just opened may still rebuild its tree: the field is looked up again then."""
    for attempt in range(3):
        try:
            field = settled(app, "text", name)
            app.click(field)
            app.wait_states(field, present=("focused",))
            Text = app.session.atspi.Text
            key_sym(app, END)
            for _ in range(Text.get_character_count(field.acc)):
                key_sym(app, BACKSPACE)
            break
        except JourneyFailed as e:
            if "moved in the tree" not in str(e) or attempt == 2:
                raise
    app.type_text(text)
    end = time.monotonic() + 10
    while Text.get_text(field.acc, 0, -1) != text:
        assert time.monotonic() < end, "the field holds %r, not %r" % (Text.get_text(field.acc, 0, -1), text)
        time.sleep(0.05)


def card(app, contains):
    return app.find(role="push button", contains=contains)


def card_button(app, card_node, name):
    """The card's own edit or delete button: the one at the card's height."""
    _, y, _, h = card_node.extents()
    found = [n for n in app.query("push button", name) if y <= n.center()[1] <= y + h]
    assert len(found) == 1, (name, found, app.dump())
    return found[0]


def wait_gone_contains(app, text, timeout=10):
    end = time.monotonic() + timeout
    while app.query(contains=text):
        assert time.monotonic() < end, "%r still shown:\n%s" % (text, app.dump())
        time.sleep(0.05)


def chosen_type(app, kinds=("买", "卖")):
    """The trade dialog's type radio buttons that are checked."""
    return [k for k in kinds if "checked" in app.find("radio button", k).states()]


def open_trades(app, title):
    app.click(settled(app, "push button", title))
    app.find("label", title)


def journey(s):
    quotes = quote_answer({"sh600000": ("股票0", "10.00"), "sh600001": ("股票1", "10.13")})
    with FakeHttpServer({"/q=": (200, quotes, "text/plain")}) as srv:
        steps(s, srv)
        pictures(s, srv)


def steps(s, srv):
    s.seed(stocks=2, prefs={"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url,
                            "languageCodeKey": "zh", "themeCodeKey": "light"})
    seed_trades(s)
    app = s.start()
    app.find(contains="股票1 ")
    open_trades(app, "交易")

    # The two open trades, newest trade date first; the completed one is not listed.
    first = card(app, "买 股票0 (sh600000) 2026-03-10")
    second = card(app, "卖 股票1 (sh600001) 2026-02-01")
    assert first.center()[1] < second.center()[1], (first.extents(), second.extents())
    assert not app.query(contains="2026-01-05"), app.dump()
    s.screenshot("list")
    # Up and Down move the focus between the cards reached by Tab, not beyond the first or the last.
    focus_by_tab(app, name=first.name)
    for key, focused in (("Down", second), ("Down", second), ("Up", first), ("Up", first), ("Down", second)):
        app.key(key)
        app.wait_states(app.find(name=focused.name), present=("focused",))
    app.key("Up")
    app.wait_states(app.find(name=first.name), present=("focused",))

    # Edit the first: a new opening price, a partial close and a date a month later from the picker.
    app.click(card_button(app, first, "编辑"))
    settled(app, "label", "修改")
    # The type: two radio buttons, the trade's own checked; each takes the choice over.
    wait_until("the trade's type checked", lambda: chosen_type(app) == ["买"])
    for kind in ("卖", "买"):
        app.click(app.find("radio button", kind))
        wait_until("%s checked alone" % kind, lambda: chosen_type(app) == [kind])
    retype(app, "开仓 价格", "9.2")
    retype(app, "平仓 价格", "11")
    retype(app, "平仓 股数", "50")
    app.click(app.find("push button", "交易日期 2026-03-10"))
    settled(app, "label", "2026年3月10日 星期二")
    app.click(app.find("push button", "下个月"))
    app.wait_text("2026年4月", role="label")
    app.click(app.find("push button", "15"))
    app.wait_text("2026年4月15日 星期三", role="label")
    s.screenshot("picker")
    picker_ok = min(app.query("push button", "确定"), key=lambda n: n.center()[1])
    app.click(picker_ok)
    app.find("push button", "交易日期 2026-04-15")
    s.screenshot("dialog")
    app.click(app.find("push button", "确定"))
    wait_sql(s, TRADE_COLUMNS + " WHERE id = 1", [(0, "9.2", "100", "11", "50", local_midnight(2026, 4, 15))])
    app.wait_gone("label", "修改")
    # Its card shows the new date, the closing line and the estimate against the current price.
    first = card(app, "买 股票0 (sh600000) 2026-04-15")
    app.find(contains="平仓: 11")

    # Closing the rest, as a short trade now, completes the trade: it stays stored and leaves the list.
    app.click(card_button(app, first, "编辑"))
    settled(app, "label", "修改")
    app.click(app.find("radio button", "卖"))
    wait_until("卖 checked alone", lambda: chosen_type(app) == ["卖"])
    retype(app, "平仓 股数", "100")
    # Return in a field confirms, as the dialog's button does.
    app.key("Return")
    wait_sql(s, "SELECT trade_type, close_shares FROM stock_trades WHERE id = 1", [(1, "100")])
    wait_gone_contains(app, "股票0 (sh600000)")

    # Delete the other through its confirmation: "取消" keeps it, "确认" removes it.
    second = card(app, "卖 股票1 (sh600001) 2026-02-01")
    app.click(card_button(app, second, "删除"))
    app.wait_text("确定删除?")
    s.screenshot("confirm")
    app.click(app.find("push button", "取消"))
    app.wait_gone(name="确定删除?")
    assert s.sql("SELECT count(*) FROM stock_trades WHERE id = 2") == [(1,)]
    app.click(card_button(app, card(app, "卖 股票1 (sh600001)"), "删除"))
    app.wait_text("确定删除?")
    app.click(app.find("push button", "确认"))
    wait_sql(s, "SELECT id FROM stock_trades ORDER BY id", [(1,), (3,)])
    app.wait_text("暂无数据")
    assert app.close() == 0


def pictures(s, srv):
    """The list, the dialog and the picker in the other theme and language pairs."""
    texts = {"zh": ("交易", "编辑", "修改", "交易日期", "取消"), "en": ("Trade", "Edit", "Modify", "Trade Date", "Cancel")}
    for lang, theme in (("zh", "dark"), ("en", "dark"), ("en", "light")):
        title, edit, modify, date, cancel = texts[lang]
        s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme})
        seed_trades(s)
        app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
        app.find(contains="股票1 ")
        open_trades(app, title)
        first = card(app, "股票0 (sh600000) 2026-03-10")
        s.screenshot("list-%s-%s" % (lang, theme))
        app.click(card_button(app, first, edit))
        settled(app, "label", modify)
        s.screenshot("dialog-%s-%s" % (lang, theme))
        app.click(app.find("push button", "%s 2026-03-10" % date))
        settled(app, "push button", "15")
        s.screenshot("picker-%s-%s" % (lang, theme))
        app.key("Escape")
        app.wait_gone("push button", "15")
        app.click(app.find("push button", cancel))
        app.wait_gone("label", modify)
        assert app.close() == 0


if __name__ == "__main__":
    run(journey)
