#!/usr/bin/env python3
"""Writes data/replays/building.replay (for --fixed-dt 0.02 from a fresh save)
for the kill test of the construction sites: takes the starting axe, fells
the grass blade ahead on the right, takes a drop, walks up to the leaf
shelter's site and hands the fibres over with the G key. The look drags are
worked out from the look sensitivity of the player body (10 degrees per
pixel per second, one physics step of 0.02 s per frame)."""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'replays')
SENS = 10 * 0.02          # degrees per pixel of look drag
EYE = (0.0, 0.87, 5.0)    # the camera once the body has settled at the start
LOOK = (1200, 700)        # a free spot of the look field
ACTION = (1450, 430)      # the action button

AXE = (0.0, 0.1, 7.2)
BLADE = (1.5, 0.87, 10.0)
DROPS = (1.5, 0.35, 10.0)
SHELTER = (2.5, 0.87, -8.5)  # scripts/lay_out_building.py


def num(v):
    return ('%.3f' % v).rstrip('0').rstrip('.')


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

    def look_at(self, target, eye=EYE):
        dx, dy, dz = (target[0] - eye[0], target[1] - eye[1], target[2] - eye[2])
        yaw = math.degrees(math.atan2(dx, dz))
        pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
        x, y = LOOK
        ddx = (yaw - self.yaw) / SENS
        ddy = -(pitch - self.pitch) / SENS
        self.yaw, self.pitch = yaw, pitch
        self.at('mouse move %d %d' % (x, y))
        self.at('mouse down left')
        self.at('mouse move %s %s' % (num(x + ddx), num(y + ddy)))
        self.at('mouse up left', 4)

    def click(self, wait=4):
        self.at('mouse move %d %d' % ACTION)
        self.at('mouse down left')
        self.at('mouse up left', wait)

    def key(self, k, wait=4):
        self.at('key down ' + k)
        self.at('key up ' + k, wait)

    def hold(self, k, frames, wait=4):
        self.at('key down ' + k, frames)
        self.at('key up ' + k, wait)

    def write(self, name):
        self.note('%d frames' % self.f)
        with open(os.path.join(OUT, name), 'w') as out:
            out.write('\n'.join(self.lines) + '\n')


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
