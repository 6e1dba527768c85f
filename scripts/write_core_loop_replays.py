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
import math, os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'replays')
SENS = 10 * 0.02   # degrees per pixel of look drag
EYE = (0.0, 0.87, 5.0)  # the camera once the body has settled at the start
LOOK = (1200, 700)  # a free spot of the look field
ACTION = (1450, 430)  # the action button (bottom right, 470 in and 430 up)


def angles(target):
    dx, dy, dz = (target[0] - EYE[0], target[1] - EYE[1], target[2] - EYE[2])
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return yaw, pitch


class Replay:
    def __init__(self, comment):
        self.lines = ['# ' + c for c in comment] + ['0 screen 1920 1080']
        self.f = 10
        self.yaw = self.pitch = 0.0

    def note(self, text):
        self.lines.append('# ' + text)

    def at(self, event, wait=1):
        self.lines.append('%d %s' % (self.f, event))
        self.f += wait

    def look_at(self, target):
        yaw, pitch = angles(target)
        x, y = LOOK
        dx = (yaw - self.yaw) / SENS
        dy = -(pitch - self.pitch) / SENS
        self.yaw, self.pitch = yaw, pitch
        self.at('mouse move %d %d' % (x, y))
        self.at('mouse down left')
        self.at('mouse move %s %s' % (num(x + dx), num(y + dy)))
        self.at('mouse up left', 4)

    def click(self, wait=4):
        self.at('mouse move %d %d' % ACTION)
        self.at('mouse down left')
        self.at('mouse up left', wait)

    def key(self, k, wait=4):
        self.at('key down ' + k)
        self.at('key up ' + k, wait)

    def tap(self, point, wait=4):
        self.at('mouse move %s %s' % (num(point[0]), num(point[1])))
        self.at('mouse down left')
        self.at('mouse up left', wait)

    def drag(self, a, b, wait=4):
        self.at('mouse move %s %s' % (num(a[0]), num(a[1])))
        self.at('mouse down left')
        self.at('mouse move %s %s' % (num((a[0] + b[0]) / 2), num((a[1] + b[1]) / 2)))
        self.at('mouse move %s %s' % (num(b[0]), num(b[1])))
        self.at('mouse up left', wait)

    def write(self, name):
        self.note('%d frames' % self.f)
        with open(os.path.join(OUT, name), 'w') as out:
            out.write('\n'.join(self.lines) + '\n')


def num(v):
    return ('%.3f' % v).rstrip('0').rstrip('.')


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
