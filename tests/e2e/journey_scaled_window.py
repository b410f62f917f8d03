"""The window on scaled screens: (10, 10) and 1280 x 720 times DPI / 96, in physical pixels, truncated."""

from pelomar_e2e import run

CASES = [
    # environment, expected (x, y, width, height) as the X server sees the window
    ({"QT_SCALE_FACTOR": "1"}, (10, 10, 1280, 720)),
    ({"QT_SCALE_FACTOR": "1.25"}, (12, 12, 1600, 900)),
    ({"QT_SCALE_FACTOR": "2"}, (20, 20, 2560, 1440)),
    ({"QT_FONT_DPI": "192"}, (20, 20, 2560, 1440)),
]


def journey(s):
    for env, expected in CASES:
        app = s.start(env=env)
        app.find("push button", "股票")
        w = app.window()
        got = (w["x"], w["y"], w["width"], w["height"])
        label = "-".join("%s=%s" % kv for kv in env.items())
        s.screenshot(label)
        assert got == expected, "%s: window at %s, expected %s" % (label, got, expected)
        assert app.close() == 0, app.log()


run(journey, screen="2600x1500x24")
