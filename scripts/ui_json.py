"""The scene-data pieces every interface layout script writes: placed
rectangles and objects. Imported by the lay_out_*.py scripts."""


def rt(anchor, pos, size, pivot=None, anchor_max=None):
    r = {'type': 'RectTransform', 'anchorMin': anchor, 'anchorMax': anchor_max or anchor,
         'anchoredPosition': pos, 'sizeDelta': size}
    if pivot:
        r['pivot'] = pivot
    return r


# Fills its parent.
STRETCH = {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1],
           'anchoredPosition': [0, 0], 'sizeDelta': [0, 0]}


def obj(name, comps, children=None, active=True, tag=None):
    o = {'name': name, 'components': comps}
    if children:
        o['children'] = children
    if not active:
        o['active'] = False
    if tag:
        o['tag'] = tag
    return o


# A dark outline that keeps a light label legible over the world.
OUTLINE = {'type': 'Outline', 'color': [0, 0, 0, 1], 'distance': [1.5, -1.5]}


# The windows' colours: gold buttons with dark captions, light text on dark
# panels, a grey face on a control that does nothing now.
C = [0.5, 0.5]
BUTTON = (0.95, 0.75, 0.25, 1)
INK = (0.1, 0.07, 0.03, 1)
LIGHT = (1, 1, 1, 1)
IDLE = (0.62, 0.62, 0.62, 1)


def image(color=(1, 1, 1, 1), sprite='', raycast=True):
    i = {'type': 'Image', 'color': list(color)}
    if sprite:
        i['sprite'] = sprite
    if not raycast:
        i['raycastTarget'] = False
    return i


def text(t, size=34, color=LIGHT, align=1):
    return {'type': 'Text', 'text': t, 'fontSize': size, 'color': list(color), 'alignment': align}


def label(name, t, pos, size, fs=34, anchor=C, color=LIGHT, align=1, active=True):
    return obj(name, [rt(anchor, pos, size), text(t, fs, color, align)], active=active)


def button(name, pos, size, target, call, caption=None, anchor=C, arg=None, sprite='', color=BUTTON,
           extra=None, children=None, active=True, fs=32, ink=INK):
    """A button bound to target's call, with an optional caption over its face."""
    binding = {'target': target, 'call': call}
    if arg is not None:
        binding['arg'] = arg
    comps = [rt(anchor, pos, size), image(color, sprite), {'type': 'Button', 'onClick': [binding]}]
    comps += extra or []
    kids = list(children or [])
    if caption:
        kids.insert(0, obj(name + 'Label', [STRETCH, text(caption, fs, ink)]))
    return obj(name, comps, kids, active)


def video_loading(name, fs=26):
    # Shown by the button's VideoButton while no video is ready (a press then
    # asks for nothing): a grey face over the caption that says why.
    return obj(name, [STRETCH, image(IDLE, raycast=False), text('Video loading...', fs, INK)], active=False)
