"""The table every desktop shares (behaviours.json) against Linux tests."""

from probe import DESKTOP, behaviours


class Behaviours(behaviours.EveryRowIsChecked):
    desktop = DESKTOP
