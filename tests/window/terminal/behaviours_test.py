"""The table every desktop shares (behaviours.json) against the terminal's tests."""

from probe import DESKTOP, behaviours


class Behaviours(behaviours.EveryRowIsChecked):
    desktop = DESKTOP
