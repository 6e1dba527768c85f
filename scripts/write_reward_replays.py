#!/usr/bin/env python3
"""Writes data/replays/rewards.replay (for --fixed-dt 0.02, on a save past the
tutorial with 40 coins): buys the berry basket in the shop, claims it from
the postbox, takes the first daily gift and the second through a video
watched to its end. Buttons are pressed where the reward screens put them
on a 1920x1080 screen (scripts/lay_out_rewards.py)."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'replays')

DAILY = (1692, 921)        # the HUD's gift button, top right
TAKE_GIFT = (960, 290)     # the popup's take button; the video button later sits there too
SHOP = (1692, 618)         # the HUD's shop button
FOOD_TAB = (1280, 790)     # "Food & supplies"
BUY_BERRIES = (555, 347)   # the first offer of that tab
SHOP_CLOSE = (1530, 870)
POSTBOX = (1692, 518)      # shown once a delivery waits
CLAIM = (1239, 711)        # the first entry's claim button
POSTBOX_CLOSE = (1359, 851)
POPUP_CLOSE = (1460, 810)


def main():
    lines = ['# shop, postbox and daily gifts, pressed on the screen',
             '0 screen 1920 1080']
    frame = [20]

    def press(at, wait=6, note=None):
        if note:
            lines.append('# ' + note)
        f = frame[0]
        lines.extend(['%d mouse move %d %d' % (f, at[0], at[1]),
                      '%d mouse down left' % (f + 1), '%d mouse up left' % (f + 2)])
        frame[0] = f + 2 + wait

    press(SHOP, note='buy the berry basket')
    press(FOOD_TAB)
    press(BUY_BERRIES)
    press(SHOP_CLOSE)
    press(POSTBOX, note='claim it')
    press(CLAIM)
    press(POSTBOX_CLOSE)
    press(DAILY, note='the first daily gift, then the second through a video')
    press(TAKE_GIFT)
    frame[0] = max(frame[0], 120)  # a video has loaded by then
    press(TAKE_GIFT)
    with open(os.path.join(OUT, 'rewards.replay'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
