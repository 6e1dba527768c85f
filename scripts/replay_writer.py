"""Writes input replays (docs/replay.md) for the recorded plays of
data/replays/: look drags worked out from the player body's look
sensitivity (10 degrees per pixel per second, one physics step of 0.02 s
per frame), taps, keys and holds on a 1920x1080 screen. Imported by the
write_*_replays.py scripts."""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'replays')
SENS = 10 * 0.02   # degrees per pixel of look drag
EYE = (0.0, 0.87, 5.0)  # the camera once the body has settled at the start
LOOK = (1200, 700)  # a free spot of the look field
ACTION = (1450, 430)  # the action button (bottom right, 470 in and 430 up)


def angles(target, eye=None):
    eye = eye or EYE
    dx, dy, dz = (target[0] - eye[0], target[1] - eye[1], target[2] - eye[2])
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

    def look_at(self, target, eye=None):
        yaw, pitch = angles(target, eye)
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

    def hold(self, k, frames, wait=4):
        self.at('key down ' + k, frames)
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
