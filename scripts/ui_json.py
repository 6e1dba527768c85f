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
