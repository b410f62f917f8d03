"""Texts that must fit their boxes in English, read from the pictures: every entry of the sort and mode
selectors inside its button (at the default window and at 1000 x 700), the stock editor's plan head one
line per value kind, the trade dialog's plan label of a sell-first trade whole (no ellipsis), and, in the
dark theme, the mode menu on the dialogs' surface colour with an edge that stands apart from the page."""

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import cell, prepare_rows, selector
from stock_edit_support import quote_body, quote_record, scroll_to, settled, wait_until

SORTS = ["Edit Date", "Stock Price", "Holding Amount", "Yield", "Profit", "Code"]
MODES = ["All", "Holding", "Collect", "Delete"]
PLAN_LINES = ["P:MeetB", "M:MeetS", "P/E:NearBS"]


def in_picture(app, node):
    """The node's extents in the window's picture."""
    w = app.window()
    x, y, width, height = node.extents()
    return x - w["x"], y - w["y"], width, height


def differs(a, b, by=16):
    """Two "#rrggbb" colours apart by more than `by` in one of red, green and blue."""
    return max(abs(int(a[i:i + 2], 16) - int(b[i:i + 2], 16)) for i in (1, 3, 5)) > by


def check_fits(s, app, shot, button, step):
    """The text drawn on a selector keeps inside its button: its ink touches neither side (a text that
    overflows runs across the button's edges, onto the divider and the arrow)."""
    x, y, w, h = in_picture(app, button)
    inner = (x + 2, y + 2, w - 4, h - 4)
    box = s.ink(shot, inner)
    assert box is not None, "no text on %r in %s" % (button, shot)
    left, right = box[0] - inner[0], inner[0] + inner[2] - (box[0] + box[2])
    assert left >= 1 and right >= 1, "%s: %r runs over its box (%d px left, %d px right): %s" % (
        step, button.name, left, right, shot)


def choose(app, current, entry):
    app.click(selector(app, current))
    app.click(settled(app, "menu item", entry))
    return selector(app, entry)


def resize(s, app, width, height):
    s.tool("resize", "pelomar", width, height)
    wait_until("the window at %dx%d" % (width, height),
               lambda: (app.window()["width"], app.window()["height"]) == (width, height))


def selectors(s, app, size):
    current = SORTS[0]
    for entry in SORTS[1:] + SORTS[:1]:
        button = choose(app, current, entry)
        current = entry
        shot = s.screenshot("%s-sort-%s" % (size, entry.replace(" ", "-")))
        check_fits(s, app, shot, button, "%s sort %s" % (size, entry))
    current = MODES[0]
    for entry in MODES[1:] + MODES[:1]:
        button = choose(app, current, entry)
        current = entry
        shot = s.screenshot("%s-mode-%s" % (size, entry))
        check_fits(s, app, shot, button, "%s mode %s" % (size, entry))


def menu_surface(s, app):
    """Opens the mode menu over the list: its ground and its left edge, and the page's ground beside it."""
    app.click(selector(app, "All"))
    item = settled(app, "menu item", "Holding")
    menus = [n for n in app.query() if n.role in ("menu", "popup menu")]
    assert menus, app.dump()
    shot = s.screenshot("mode-menu-dark")
    x, y, w, h = in_picture(app, menus[0])
    ground = s.ground(shot, (x + 8, y + 8, w - 16, h - 16))
    page = s.ground(shot, (x + w + 12, y, 40, h))
    edges = [s.ground(shot, (x + dx, y + h // 4, 1, h // 2)) for dx in (-1, 0, 1)]
    app.click(app.find("menu item", "All"))
    app.wait_gone("menu item", item.name)
    return ground, page, edges


def plan_head(s, app):
    """The plan head: one label per value kind, top to bottom, inside the window."""
    lines = [scroll_to(app, "label", PLAN_LINES[0])] + [app.find("label", t) for t in PLAN_LINES[1:]]
    shot = s.screenshot("plan-head")
    boxes = [in_picture(app, n) for n in lines]
    width = app.window()["width"]
    for (x, y, w, h), text in zip(boxes, PLAN_LINES):
        assert 0 <= x and x + w <= width, "%r at %r outside the window %d wide: %s" % (text, (x, y, w, h), width, shot)
    tops = [b[1] for b in boxes]
    assert all(b[1] >= a[1] + a[3] - 1 for a, b in zip(boxes, boxes[1:])), \
        "plan head lines not one under another: %r in %s" % (tops, shot)
    for (x, y, w, h), text in zip(boxes, PLAN_LINES):
        assert s.ink(shot, (x, y, w, h)) is not None, "nothing drawn for %r in %s" % (text, shot)


def trade_dialog(s, app):
    """A sell-first trade with a plan buy-back price: the whole label shows, and the dialog's ground."""
    app.click(scroll_to(app, "push button", "Add Trade"))
    app.click(settled(app, "radio button", "Sale"))
    field = settled(app, "text", contains="Take Profit (Buy Back)")
    app.click(field)
    app.type_text("9")
    label = app.find("label", contains="Take Profit (Buy Back): ")
    wait_until("the plan distance in the label", lambda: label.name.endswith("%"))
    shot = s.screenshot("trade-dialog-sell-first")
    x, y, w, h = in_picture(app, label)
    # Below the field's underline, which runs along the label's top edge.
    text = s.ink(shot, (x, y + 3, w, h - 3))
    assert text is not None, shot
    # A whole text ends short of its label's end; a cut one runs to it, ending in an ellipsis.
    assert x + w - (text[0] + text[2]) >= 6, "%r is cut (drawn over %r of its box %r): %s" % (
        label.name, text, (x, y, w, h), shot)
    title = app.find(name="New Trade")
    tx, ty, tw, th = in_picture(app, title)
    return s.ground(shot, (tx - 12, ty - 12, 8, th + 24))


def journey(s):
    quotes = quote_body(quote_record("sh600000", "股票0", "10.00", "6.2", "2900", "0.5"))
    with FakeHttpServer({"/q=": (200, quotes, "text/plain")}) as srv:
        s.seed(stocks=3, prefs={"languageCodeKey": "en", "themeCodeKey": "dark", "quoteServiceUrl": srv.url})
        # Stock 0 has points on all three kinds: the price buy point met, the market value sell point met,
        # the P/E near both.
        prepare_rows(s, {1: {"p_price_buy": "10.1", "p_market_cap_sale": "2800", "p_pe_ttm_buy": "6.1",
                             "p_pe_ttm_sale": "6.3", "update_at": 2000000000}})
        app = s.start(lang="en_US.UTF-8")
        app.wait_text("Stock", role="label")
        cell(app, "股票0")
        selectors(s, app, "1280x720")
        resize(s, app, 1000, 700)
        selectors(s, app, "1000x700")
        resize(s, app, 1280, 720)

        menu, page, edges = menu_surface(s, app)
        assert differs(menu, page), "the menu (%s) cannot be told from the page (%s)" % (menu, page)
        assert any(differs(e, menu) and differs(e, page) for e in edges), \
            "the menu's edge %r stands out from neither its ground %s nor the page %s" % (edges, menu, page)

        app.click(cell(app, "股票0"))
        settled(app, "push button", "Holding")
        plan_head(s, app)
        scroll_to(app, "text", "Event Record")
        dialog = trade_dialog(s, app)
        assert dialog == menu, "the menu's ground %s is not the dialog's %s" % (menu, dialog)
        assert app.close() == 0, app.log()


run(journey)
