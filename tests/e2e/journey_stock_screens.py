"""The stock list with held, pinned, collected, met and near rows, in both languages and both themes, for
a look at each picture (build/e2e/journey_stock_screens/)."""

import time

from pelomar_e2e import run, FakeHttpServer
from stock_list_support import selector, cell, prepare_rows, wait_rows_below_header

NOW = int(time.time())


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        s.seed(stocks=6)
        prepare_rows(s, {
            1: {"alias": "茅台", "op_top": 1, "op_collect": 1, "op_buy": 1, "r_buy_price": "8", "r_hold_shares": "1000",
                "r_hold_status": 2, "c_price_condition": 4, "c_pe_ttm_condition": 1, "update_at": NOW},
            2: {"op_buy": 1, "r_buy_price": "12", "r_hold_shares": "300", "c_pe_ttm_condition": 2,
                "update_at": NOW - 86400},
            3: {"current_price": None, "c_market_cap_condition": 8, "c_price_condition": 1, "op_collect": 1},
            4: {"name": "A company name long enough to need cutting at the end of its line"},
        })
        for lang, theme, title in (("zh", "dark", "股票"), ("zh", "light", "股票"), ("en", "dark", "Stock"),
                                   ("en", "light", "Stock")):
            s.seed(prefs={"languageCodeKey": lang, "themeCodeKey": theme, "quoteServiceUrl": srv.url})
            app = s.start(lang="en_US.UTF-8" if lang == "en" else "zh_CN.UTF-8")
            app.wait_text(title, role="label")
            cell(app, "茅台")
            # More rows than fit: the newest, pinned row still starts below the header.
            wait_rows_below_header(app)
            s.screenshot("%s-%s" % (lang, theme))
            # Held-stock figures show when sorting by yield.
            app.click(selector(app, "编辑日期" if lang == "zh" else "Edit Date"))
            app.click(app.find("menu item", "收益率" if lang == "zh" else "Yield"))
            app.wait_text("+25.0%")
            s.screenshot("%s-%s-yield" % (lang, theme))
            app.click(selector(app, "收益率" if lang == "zh" else "Yield"))
            app.click(app.find("menu item", "编辑日期" if lang == "zh" else "Edit Date"))
            app.close()
            assert app.wait_exit() == 0


run(journey)
