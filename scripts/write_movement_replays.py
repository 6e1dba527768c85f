#!/usr/bin/env python3
"""Writes the replays of the player's body into data/replays/. Each is played
on a save that the test prepares first with a stored position and facing
(PlayerPosition, CameraRotate), and at the frame time its name or comment
gives (--fixed-dt):

  pool_exit.replay            from a pool's deepest point, hold W and Space
                              (0.02 s)
  ladder_foot_<N>fps.replay   at the stone's ladder, climb a little with W,
                              then hold S down to the foot and back off it
                              (1/N s)
  ladder_top.replay           on the stone by the ladder's top, facing its
                              edge: hold W, climb down (0.02 s)
  ladder_look.replay          climb a little, then drag the look 400 px to
                              the right: more than the ladder's 60 degrees
                              (0.02 s)
  two_thumb_look.replay       one thumb on the joystick, one dragging the
                              look field; the first lifts mid-drag (any)
  walk_<T>ms.replay           two seconds of W (T ms)

Look drags turn the view by pixels x look sensitivity x the physics
interval, whatever the frame time (10 degrees per pixel per second, 0.02 s)."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'replays')
PAD = (300, 360)    # on the joystick, a little above its middle
LOOK = (1500, 600)  # a free spot of the look field


class Replay:
    def __init__(self, comment, dt):
        self.lines = ['# ' + c for c in comment] + ['0 screen 1920 1080']
        self.dt = dt
        self.f = 5

    def at(self, event):
        self.lines.append('%d %s' % (self.f, event))

    def wait(self, seconds):
        self.f += max(1, round(seconds / self.dt))

    def hold(self, keys, seconds):
        for k in keys:
            self.at('key down ' + k)
        self.wait(seconds)
        for k in keys:
            self.at('key up ' + k)
        self.f += 1

    def drag(self, finger, start, dx, frames):
        self.at('touch down %d %d %d' % (finger, start[0], start[1]))
        self.f += 1
        for i in range(1, frames + 1):
            self.at('touch move %d %d %d' % (finger, start[0] + dx * i, start[1]))
            self.f += 1

    def write(self, name):
        self.lines.append('# %d frames' % (self.f + 1))
        with open(os.path.join(OUT, name), 'w') as out:
            out.write('\n'.join(self.lines) + '\n')


r = Replay(['From the deepest point of a pool: hold W and Space, up to the surface,',
            'across to the bank and out onto it. --fixed-dt 0.02'], 0.02)
r.hold(['W', 'Space'], 8)
r.write('pool_exit.replay')

for fps in (30, 60, 144, 240):
    r = Replay(['In front of the ladder up the stone: climb a little, then hold S down',
                'to its foot and on back off it. --fixed-dt 1/%d' % fps], 1 / fps)
    r.hold(['W'], 1.2)
    r.hold(['S'], 2.5)
    r.write('ladder_foot_%dfps.replay' % fps)

r = Replay(['On the stone by the ladder\'s top, facing its edge: hold W, walk on',
            'over the edge onto the ladder and climb down it. --fixed-dt 0.02'], 0.02)
r.hold(['W'], 5)
r.write('ladder_top.replay')

r = Replay(['Climb a little, let go, and drag the look 400 px to the right: more',
            'than the 60 degrees a climber may turn. --fixed-dt 0.02'], 0.02)
r.hold(['W'], 0.6)
r.drag(0, LOOK, 20, 20)
r.at('touch up 0')
r.wait(0.2)
r.write('ladder_look.replay')

r = Replay(['Two thumbs: one on the joystick, one dragging the look field 10 px a',
            'frame; the joystick thumb lifts in the middle of the drag. Any',
            '--fixed-dt: the turn is the same.'], 0.02)
r.at('touch down 0 %d %d' % PAD)
r.f += 2
r.lines.append('%d touch down 1 %d %d' % (r.f, LOOK[0], LOOK[1]))
r.f += 1
for i in range(1, 31):
    if i == 12:
        r.at('touch up 0')
    r.at('touch move 1 %d %d' % (LOOK[0] + 10 * i, LOOK[1]))
    r.f += 1
r.at('touch up 1')
r.wait(0.2)
r.write('two_thumb_look.replay')

for ms in (0.5, 250):
    r = Replay(['Two seconds of walking forward. --fixed-dt %g' % (ms / 1000)], ms / 1000)
    r.f = 1
    r.hold(['W'], 2)
    r.write('walk_%gms.replay' % ms)
