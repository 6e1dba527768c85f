#!/usr/bin/env python3
"""Writes data/replays/building.replay (for --fixed-dt 0.02 from a fresh save)
for the kill test of the construction sites: takes the starting axe, fells
the grass blade ahead on the right, takes a drop, walks up to the leaf
shelter's site and hands the fibres over with the G key. The look drags are
worked out from the look sensitivity of the player body (10 degrees per
pixel per second, one physics step of 0.02 s per frame)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_writer import Replay  # noqa: E402

AXE = (0.0, 0.1, 7.2)
BLADE = (1.5, 0.87, 10.0)
DROPS = (1.5, 0.35, 10.0)
SHELTER = (2.5, 0.87, -8.5)  # scripts/lay_out_building.py


build = Replay(['The leaf shelter fed with fibres, for the building kill test: take the',
                'starting axe, fell the blade ahead on the right, take a drop, walk',
                'up to the shelter and hand over with G.'])
build.note('take the axe, hold it, fell the blade')
build.look_at(AXE)
build.click()
build.key('1')
build.look_at(BLADE)
for _ in range(3):
    build.click(35)
build.note('take a drop where it stood (the second hand slot; the axe holds the first)')
build.look_at(DROPS)
build.click(10)
build.note('walk towards the shelter until its label shows, and give')
build.look_at(SHELTER)
build.hold('W', 150, 10)
build.key('G', 10)
build.write('building.replay')
