#!/usr/bin/env python3
"""Writes the replays of the core loop into data/replays/ (for --fixed-dt
0.02 from a fresh save): core_loop_gather.replay takes the starting axe,
holds it, fells the grass blade ahead on the right and takes one of its
drops; core_loop_sell.replay, played after it on the same save, chooses the
hand slot that took the drop and sells it at the recycling point.
holdings.replay does all of that in one go and then uses what it holds in
every way there is: eats from the hotbar and with the use button, drags the
held axe into the bag, puts it back with the use button and throws it away. The look
drags are worked out from the look sensitivity of the player body (10 degrees
per pixel per second, one physics step of 0.02 s per frame)."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_writer import Replay, angles  # noqa: E402

AXE = (0.0, 0.1, 7.2)         # the starting axe
BLADE = (1.5, 0.87, 10.0)     # the grass blade ahead on the right, at eye height
DROPS = (1.5, 0.35, 10.0)     # where it falls
RECYCLER = (-3.0, 0.45, 6.0)  # the recycling point

gather = Replay(['The core loop, part one: take the starting axe, hold it, fell the grass',
                 'blade ahead on the right and take one of its drops.'])
gather.note('look down at the axe and take it')
gather.look_at(AXE)
gather.click()
gather.note('hold it')
gather.key('1')
gather.note('three swings fell the blade')
gather.look_at(BLADE)
for _ in range(3):
    gather.click(35)
gather.note('take a drop where it stood')
gather.look_at(DROPS)
gather.click(10)
gather.write('core_loop_gather.replay')

sell = Replay(['The core loop, part two, after part one on the same save: the body',
               'faces and tilts as it was left; choose the hand slot that took the',
               'drop and sell it at the recycling point.'])
sell.yaw, sell.pitch = angles(DROPS)
sell.key('2')
sell.look_at(RECYCLER)
sell.click(30)
sell.write('core_loop_sell.replay')


# The interface on a 1920x1080 screen (one canvas unit per pixel, y up).
def hand_slot(i):
    return (960 + (i - 2) * 135, 85)


def bag_slot(i):
    return (280 + (i % 4) * 135, 830 - (i // 4) * 135)


USE = (1160, 280)
BERRY = (2.0, 0.12, 8.0)
DEW = (1.0, 0.1, 9.0)

hold = Replay(['Everything the hands can do, for the holdings kill test: the core loop',
               '(take the axe, fell a blade, take a drop, sell it), then eat a berry from',
               'the hotbar and a dew drop with the use button, drag the held axe into the',
               'bag, put it back with the use button and throw it away.'])
hold.note('take the axe, hold it, fell the blade, take a drop')
hold.look_at(AXE)
hold.click()
hold.key('1')
hold.look_at(BLADE)
for _ in range(3):
    hold.click(35)
hold.look_at(DROPS)
hold.click(10)
hold.note('sell the drop')
hold.key('2')
hold.look_at(RECYCLER)
hold.click(10)
hold.note('take a berry and eat it from the hotbar')
hold.look_at(BERRY)
hold.click(10)
hold.key('2', 10)
hold.note('take a dew drop, open the inventory and drink it with the use button')
hold.look_at(DEW)
hold.click(10)
hold.key('Tab', 6)
hold.tap(hand_slot(1))
hold.tap(USE, 6)
hold.note('drag the held axe into the bag, select it there, use it back into the hand')
hold.drag(hand_slot(0), bag_slot(0), 6)
hold.tap(bag_slot(0))
hold.tap(USE, 6)
hold.note('throw it away')
hold.at('mouse move %d %d' % hand_slot(0))
hold.key('Q', 6)
hold.key('Tab', 10)
hold.write('holdings.replay')
