"""The landed screens in Chinese, light theme, at 1000 x 700, 1280 x 720 and 1920 x 1080: a picture of each,
and every text measured grows with the window as the screen adaptation's factor does."""

from pelomar_e2e import run
from window_sizes_support import SCREEN, tour


def journey(s):
    tour(s, "zh", "light")


run(journey, screen=SCREEN)
