#!/usr/bin/env python3
"""Writes data/scenes/feedback.json: the answers to the player's actions. A
canvas over the HUD (it takes no presses) with the red edges of the hurt
flash, the layer of floating texts ("+1 Fibre", "+3$") and its hidden
template, the hands-full sign over the hand slots, and the banner that says
when saving stops and works again; the world's emitter of hit chips; and the
managers that drive them. Run it again after a
change; the JSON is committed."""
import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import C, OUTLINE, STRETCH, image, obj, rt, text  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'scenes')

RED = (0.85, 0.05, 0.03)
# Per side, strips laid over one another from the edge inward: (canvas
# units deep, share of the flash). The red is deepest at the edge and fades
# toward the middle, where the player looks.
STRIPS = [(40, 0.5), (90, 0.35), (160, 0.25)]


def edge_rect(side, depth):
    # Each strip stretches along its side of the screen, whatever its shape.
    return {
        'Top': rt([0, 1], [0, 0], [0, depth], pivot=[0.5, 1], anchor_max=[1, 1]),
        'Bottom': rt([0, 0], [0, 0], [0, depth], pivot=[0.5, 0], anchor_max=[1, 0]),
        'Left': rt([0, 0], [0, 0], [depth, 0], pivot=[0, 0.5], anchor_max=[0, 1]),
        'Right': rt([1, 0], [0, 0], [depth, 0], pivot=[1, 0.5], anchor_max=[1, 1]),
    }[side]


# The manager scales each strip's alpha (its share) by the flash.
EDGES = [('Flash%s%d' % (side, k), edge_rect(side, depth), share)
         for side in ('Top', 'Bottom', 'Left', 'Right') for k, (depth, share) in enumerate(STRIPS)]


def flash():
    return obj('HurtFlash', [STRETCH], [obj(n, [r, image(RED + (share,), raycast=False)])
                                        for n, r, share in EDGES])


def floating():
    # Centred on the crosshair; the manager moves each copy from there.
    template = obj('FloatingText', [rt(C, [0, 0], [700, 70]), text('+1', 46, (1, 1, 1, 1)),
                                    dict(OUTLINE, distance=[2.5, -2.5])], active=False)
    return obj('FloatingTexts', [STRETCH], [template])


def hands_full():
    # Just over the hand slots at the bottom centre, where the eye goes when
    # a take does nothing.
    return obj('HandsFullSign', [rt([0.5, 0], [0, 250], [640, 70]),
                                 text('Hands full!', 44, (1, 0.35, 0.3, 1)),
                                 dict(OUTLINE, distance=[2.5, -2.5])], active=False)


def save_notice():
    # Under the tutorial's text and over the crosshair's row: a change of
    # saving (a full disk, saving back) is read at once and covers nothing
    # the player needs for long.
    return obj('SaveNoticeBanner', [rt([0.5, 1], [0, -330], [1300, 96], pivot=[0.5, 1]),
                                    image((0.12, 0.05, 0.04, 0.86), raycast=False)],
               [obj('SaveNoticeText', [rt(C, [0, 0], [1240, 90]), text('', 30, (1, 0.9, 0.8, 1))])],
               active=False)


def main():
    canvas = obj('FeedbackCanvas', [{'type': 'Canvas', 'sortOrder': 5}, STRETCH],
                 [flash(), floating(), hands_full(), save_notice()])
    chips = obj('HitChips', [{'type': 'ParticleSystem', 'color': [0.5, 0.6, 0.3, 1],
                              'colorVariation': [0.12, 0.12, 0.1, 0], 'size': 0.07, 'life': 0.55,
                              'speed': 3.2, 'spread': 70, 'gravity': 9, 'drag': 1.5,
                              'maxParticles': 160}])
    manager = obj('Feedback', [{'type': 'Feedback', 'floatingRoot': 'FloatingTexts',
                                'floatingText': 'FloatingText',
                                'flashEdges': [n for n, _, _ in EDGES],
                                'handsFullSign': 'HandsFullSign', 'chips': 'HitChips'}])
    notice = obj('SaveNotice', [{'type': 'SaveNotice', 'banner': 'SaveNoticeBanner',
                                 'label': 'SaveNoticeText'}])
    with open(os.path.join(OUT, 'feedback.json'), 'w') as f:
        json.dump({'objects': [manager, notice, chips, canvas], 'templates': []}, f, indent=1,
                  ensure_ascii=False)
        f.write('\n')


if __name__ == '__main__':
    main()
