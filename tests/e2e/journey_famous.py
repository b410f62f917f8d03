"""The sayings page from the settings page: the default saying shown translated and marked, the stored
list of a first start; a picture in each language."""

from pelomar_e2e import run, FakeHttpServer, settled


def journey(s):
    with FakeHttpServer({"/q=": (200, b"", "text/plain")}) as srv:
        services = {"quoteServiceUrl": srv.url, "listingServiceUrl": srv.url, "lofServiceUrl": srv.url}
        s.seed(stocks=1, prefs=dict(services, languageCodeKey="zh", themeCodeKey="light"))
        app = s.start()
        settled(app, "label", "股票")
        app.click(app.find("push button", "更多"))
        app.click(settled(app, "list item", "设置"))
        app.click(settled(app, "list item", "名言警句"))
        settled(app, "label", "名言警句")
        app.find("list item", "股票天天涨")
        app.find("push button", "添加名言")
        s.screenshot("famous-zh-light")
        assert app.close() == 0
        box = s.stores()["box"]
        assert box.get("FamousDataKey") == [{"key": "zhufuhuayu", "value": "zhufuhuayu", "isSel": True}], box


run(journey)
