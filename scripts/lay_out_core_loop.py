#!/usr/bin/env python3
"""Writes the scene data of the core loop into data/scenes/: the item
catalogue (items.json), the resource nodes in their grass points, the loot
points that lay the pick-ups, the recycling point and the shelter
(nodes.json), the held tool models under the camera (held_items.json),
the action button, hand slots, inventory screen and message panels
(hud_gameplay.json) and the managers that tie them together (gameplay.json).
Item ids are positions in ITEMS: saved slots name items by id, so new kinds
go at the end."""
import json, os, sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'scenes')


def dump(name, doc):
    with open(os.path.join(OUT, name), 'w') as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write('\n')


# ---------------------------------------------------------------- items
# id, template name, kind fields
ITEMS = [
    dict(name='Fibre', sprite='item_fibre', type='', slot='slot_resource', stack=64, price=1,
         mesh=('blade', [0.06, 0.5, 0.06], [0.78, 0.72, 0.45, 1]),
         desc='Tough strands from a grass blade. Woven into rope and cloth.'),
    dict(name='Leaf', sprite='item_leaf', type='', slot='slot_resource', stack=64, price=1,
         mesh=('plane', [0.45, 1, 0.3], [0.25, 0.55, 0.18, 1]),
         desc='A fresh clover leaf. Light and easy to fold.'),
    dict(name='Twig', sprite='item_twig', type='', slot='slot_resource', stack=32, price=2,
         mesh=('cylinder', [0.07, 0.5, 0.07], [0.42, 0.27, 0.14, 1]),
         desc='A dry twig, good for handles and frames.'),
    dict(name='Pebble chip', sprite='item_pebble', type='', slot='slot_resource', stack=32, price=2,
         mesh=('sphere', [0.18, 0.12, 0.16], [0.55, 0.55, 0.52, 1]),
         desc='A sharp flake of stone. The edge of every good tool.'),
    dict(name='Seed', sprite='item_seed', type='', slot='slot_resource', stack=64, price=3,
         mesh=('sphere', [0.12, 0.16, 0.12], [0.78, 0.61, 0.32, 1]),
         desc='A grass seed. The colony stores them for winter.'),
    dict(name='Sap', sprite='item_sap', type='', slot='slot_resource', stack=32, price=4,
         mesh=('sphere', [0.14, 0.14, 0.14], [0.85, 0.54, 0.11, 1]),
         desc='Sticky sap from bark. Glues parts together.'),
    dict(name='Berry', sprite='item_berry', type='Food', slot='slot_food', stack=16, price=3,
         add_hp=5, add_food=25, add_water=5,
         mesh=('sphere', [0.2, 0.2, 0.2], [0.7, 0.12, 0.17, 1]),
         desc='A ripe berry. Fills the stomach and a little of the thirst.'),
    dict(name='Mushroom', sprite='item_mushroom', type='Food', slot='slot_food', stack=16, price=4,
         add_hp=10, add_food=35,
         mesh=('cone', [0.24, 0.16, 0.24], [0.66, 0.27, 0.16, 1]),
         desc='A small field mushroom. Filling and good for the wounds.'),
    dict(name='Dew drop', sprite='item_dew', type='Food', slot='slot_food', stack=16, price=2,
         add_water=30,
         mesh=('sphere', [0.16, 0.16, 0.16], [0.45, 0.75, 0.95, 0.8]),
         desc='Clear morning dew. Drink it before it dries.'),
    dict(name='Honeydew', sprite='item_honeydew', type='Food', slot='slot_food', stack=16, price=6,
         add_hp=15, add_food=10, add_water=20,
         mesh=('sphere', [0.16, 0.14, 0.16], [0.79, 0.85, 0.29, 0.9]),
         desc='Sweet honeydew milked from aphids. Heals, feeds and quenches.'),
    dict(name='Stone axe', sprite='item_axe', type='Axe', slot='slot_tool', stack=1, price=15,
         index=0, damage=10, damage_enemy=12, max_hp=100,
         mesh=('box', [0.6, 0.12, 0.25], [0.55, 0.55, 0.5, 1]),
         parts=[('Handle', 'cylinder', [0, 0.04, 0], [0, 0, 90], [0.06, 0.6, 0.06], [0.48, 0.32, 0.17, 1]),
                ('Head', 'box', [0.26, 0.06, 0], [0, 0, 0], [0.12, 0.1, 0.24], [0.6, 0.6, 0.56, 1])],
         desc='A pebble chip lashed to a twig. Fells grass and clover.'),
    dict(name='Thorn pick', sprite='item_pick', type='Axe', slot='slot_tool', stack=1, price=30,
         index=1, damage=20, damage_enemy=25, max_hp=150,
         mesh=('box', [0.7, 0.12, 0.12], [0.83, 0.81, 0.69, 1]),
         parts=[('Handle', 'cylinder', [0, 0.04, 0], [0, 0, 90], [0.06, 0.6, 0.06], [0.4, 0.26, 0.13, 1]),
                ('Thorn', 'cone', [0.38, 0.05, 0], [0, 0, -90], [0.1, 0.2, 0.1], [0.86, 0.84, 0.72, 1])],
         desc='A rose thorn on a stout handle. Splits twigs and pebbles twice as fast.'),
    dict(name='Acorn cap', sprite='item_helmet', type='head', slot='slot_armour', stack=1, price=12,
         armor=10, mesh=('sphere', [0.3, 0.18, 0.3], [0.6, 0.42, 0.21, 1]),
         desc='An acorn cap worn as a helmet. Armour 10%.'),
    dict(name='Beetle shell', sprite='item_vest', type='body', slot='slot_armour', stack=1, price=20,
         armor=20, mesh=('sphere', [0.34, 0.16, 0.42], [0.18, 0.37, 0.32, 1]),
         desc='The wing case of a beetle, strapped on as a vest. Armour 20%.'),
    dict(name='Leaf leggings', sprite='item_leggings', type='pants', slot='slot_armour', stack=1,
         price=10, armor=8, mesh=('box', [0.3, 0.08, 0.3], [0.37, 0.54, 0.21, 1]),
         desc='Folded leaves bound around the legs. Armour 8%.'),
    dict(name='Leaf backpack', sprite='item_backpack', type='backpack', slot='slot_armour', stack=1,
         price=25, backpack=4, mesh=('box', [0.3, 0.3, 0.2], [0.43, 0.6, 0.22, 1]),
         desc='A rolled leaf with fibre straps. Opens four backpack slots.'),
    dict(name='Glow lantern', sprite='item_lantern', type='Loot', slot='slot_tool', stack=1,
         price=8, index=2, mesh=('sphere', [0.2, 0.26, 0.2], [0.97, 0.89, 0.42, 1]),
         desc='A glow-worm in a seed husk. Carried in the hand; lights the way.'),
]


def template_id(i):
    return 'Item' + ''.join(w.capitalize() for w in ITEMS[i]['name'].split())


def item_template(i):
    it = ITEMS[i]
    item = {'type': 'Item', 'equipmentType': it['type'], 'equipmentIndex': it.get('index', 0),
            'itemSprite': it['sprite'], 'typeSprite': it['slot'], 'name_item': it['name'],
            'discription': it['desc'], 'amountInStack': 1, 'maxStackSize': it['stack'],
            'itemID': i, 'damage': it.get('damage', 0), 'damage_enemy': it.get('damage_enemy', 0),
            'add_hp': it.get('add_hp', 0), 'add_food': it.get('add_food', 0),
            'add_water': it.get('add_water', 0), 'max_hp': it.get('max_hp', 0),
            'hp': it.get('max_hp', 0), 'armor': it.get('armor', 0),
            'backpack_slot': it.get('backpack', 0), 'price': it['price']}
    mesh, size, colour = it['mesh']
    half = max(size[1], 0.12) / 2
    t = {'name': template_id(i), 'tag': 'Loot', 'components': [
        item,
        # A trigger: the aim and the take action find it, the body walks through.
        {'type': 'BoxCollider', 'isTrigger': True, 'center': [0, half, 0],
         'size': [max(size[0], 0.3), max(size[1], 0.3), max(size[2], 0.3)]}]}
    if 'parts' in it:
        t['children'] = [{'name': template_id(i) + p[0], 'position': p[2], 'euler': p[3], 'components': [
            {'type': 'MeshRenderer', 'mesh': p[1], 'size': p[4], 'color': p[5]}]} for p in it['parts']]
    else:
        t['components'].append({'type': 'MeshRenderer', 'mesh': mesh, 'size': size, 'center': [0, half, 0],
                                'color': colour})
    return t


dump('items.json', {'objects': [], 'templates': [item_template(i) for i in range(len(ITEMS))]})

ID = {ITEMS[i]['name']: template_id(i) for i in range(len(ITEMS))}

# ---------------------------------------------------------------- world
NODE_KINDS = {
    # name: hp, drops, collider size, mesh, mesh size, colour
    'Grass blade': (30, ['Fibre', 'Fibre', 'Seed'], [0.5, 3.2, 0.3], 'blade', [0.5, 3.2, 0.2],
                    [0.36, 0.62, 0.2, 1]),
    'Clover': (20, ['Leaf', 'Leaf'], [1.4, 0.9, 1.4], 'sphere', [1.4, 0.7, 1.4], [0.22, 0.5, 0.17, 1]),
    'Dry twig': (40, ['Twig', 'Twig'], [2.6, 0.4, 0.4], 'box', [2.6, 0.35, 0.35], [0.45, 0.3, 0.16, 1]),
    'Pebble': (60, ['Pebble chip', 'Pebble chip'], [1.3, 1.0, 1.2], 'sphere', [1.3, 1.0, 1.2],
               [0.58, 0.57, 0.54, 1]),
    'Sap bead': (25, ['Sap'], [0.5, 0.5, 0.3], 'sphere', [0.5, 0.5, 0.3], [0.86, 0.55, 0.12, 1]),
}
NODES = [
    ('Grass blade', [1.5, 0.1, 10]), ('Grass blade', [-1.5, 0.1, 11]), ('Grass blade', [3, 0.1, 12.5]),
    ('Grass blade', [-3.5, 0.1, 9.5]), ('Grass blade', [5.5, 0.1, 14]), ('Grass blade', [-6, 0.1, 16]),
    ('Clover', [6, 0.1, 7]), ('Clover', [-7.5, 0.1, 10]),
    ('Dry twig', [4, 0.1, 17.5]),
    ('Pebble', [-4, 0.1, 15]),
    ('Sap bead', [2.5, 1.0, 19.3]),
]
# Grass points: name, indices into NODES, checks (seconds) before a wholly
# felled group comes back. A group returns only once all of it is down, so
# blades go in threes on either side of the path and every other node alone.
GRASS_POINTS = [
    ('Blades right', [0, 2, 4], 180),
    ('Blades left', [1, 3, 5], 180),
    ('Clover east', [6], 150),
    ('Clover west', [7], 150),
    ('Twig', [8], 240),
    ('Pebble', [9], 300),
    ('Sap bead', [10], 240),
]
LEVEL = 0  # scene 1's map number in the point keys


def node_name(n):
    return NODES[n][0] + ' ' + str(n)


def node(kind, pos, n):
    hp, drops, col, mesh, msize, colour = NODE_KINDS[kind]
    return {'name': node_name(n), 'tag': 'Resources', 'position': pos, 'components': [
        {'type': 'ResourcesItem', 'hp': hp, 'hp_max': hp, 'resources': [ID[d] for d in drops]},
        {'type': 'BoxCollider', 'center': [0, col[1] / 2, 0], 'size': col},
        {'type': 'MeshRenderer', 'mesh': mesh, 'size': msize, 'center': [0, msize[1] / 2, 0],
         'color': colour}]}


LOOSE = [
    ('Stone axe', 'StartingAxe', [0, 0.02, 7.2]),
    ('Berry', None, [2, 0.02, 8]), ('Berry', None, [-2.5, 0.02, 12.5]),
    ('Dew drop', None, [1, 0.02, 9]), ('Dew drop', None, [6.5, 0.02, 9]),
    ('Mushroom', None, [7, 0.02, 5]), ('Honeydew', None, [-6, 0.02, 18.5]),
    ('Glow lantern', None, [-8.5, 0.02, 17]),
    ('Leaf backpack', None, [10, 6.02, 10]),  # on top of the stone, by the ladder
    ('Beetle shell', None, [-2, 0.02, -6]), ('Leaf leggings', None, [3, 0.02, -16]),
    ('Seed', None, [-1, 0.02, 8.5]),
]
SHELTER_LOOT = [('Acorn cap', None, [-7.8, 0.02, -0.8]), ('Thorn pick', None, [-6.2, 0.02, -1.2]),
                ('Berry', None, [-8.3, 0.02, 0.9])]
# Tools and wearables lie once per life: taken, they come back only after a
# death restart or at the next stage.
ONE_OF_A_KIND = {'Stone axe', 'Thorn pick', 'Acorn cap', 'Beetle shell', 'Leaf leggings',
                 'Leaf backpack', 'Glow lantern'}
# Food and seeds come back a few minutes after they were taken: checks (seconds),
# lower bound included, upper bound excluded.
RESPAWN = {'Berry': (120, 241), 'Dew drop': (90, 181), 'Mushroom': (180, 301),
           'Honeydew': (240, 361), 'Seed': (120, 241)}


def loot_point(kind, name, pos, n):
    # A point lays its loot 1 unit above itself.
    point = {'type': 'LootPoint', 'level': LEVEL, 'prefab_loot': [ID[kind]]}
    if kind in ONE_OF_A_KIND:
        point['oneOfAKind'] = True
    else:
        point['min_spawn_timer'], point['max_spawn_timer'] = RESPAWN[kind]
    return {'name': (name or (kind + ' ' + str(n))) + ' spot', 'position': [pos[0], pos[1] - 1, pos[2]],
            'components': [point]}


def grass_point(name, members, spawn_timer):
    centre = [round(sum(NODES[i][1][a] for i in members) / len(members), 3) for a in range(3)]
    return {'name': name + ' point', 'position': centre, 'components': [
        {'type': 'GrassPoint', 'level': LEVEL, 'resources': [node_name(i) for i in members],
         'spawn_timer': spawn_timer}]}


def box(name, pos, size, colour, tag=None):
    o = {'name': name, 'position': pos, 'components': [
        {'type': 'BoxCollider', 'size': size},
        {'type': 'MeshRenderer', 'mesh': 'box', 'size': size, 'color': colour}]}
    if tag:
        o['tag'] = tag
    return o


WALL = [0.62, 0.5, 0.33, 1]
# A bark shelter south-west of the start: x -9..-5, z -2..2, its door in the
# north wall facing the meadow.
shelter = {'name': 'Shelter', 'children': [
    box('ShelterWallWest', [-9, 1, 0], [0.2, 2, 4], WALL),
    box('ShelterWallEast', [-5, 1, 0], [0.2, 2, 4], WALL),
    box('ShelterWallSouth', [-7, 1, -2], [4, 2, 0.2], WALL),
    box('ShelterWallNorthLeft', [-8.25, 1, 2], [1.5, 2, 0.2], WALL),
    box('ShelterWallNorthRight', [-5.75, 1, 2], [1.5, 2, 0.2], WALL),
    box('ShelterLintel', [-7, 1.8, 2], [1.0, 0.4, 0.2], WALL),
    box('ShelterRoof', [-7, 2.1, 0], [4.4, 0.2, 4.4], [0.45, 0.33, 0.2, 1]),
    {'name': 'ShelterDoor', 'position': [-7.5, 0, 2], 'components': [
        {'type': 'Animator', 'defaultState': 'Closed', 'boolParameters': [{'name': 'open', 'value': False}],
         'states': [
             {'name': 'Closed', 'length': 0.4, 'rotationKeys': [{'time': 0, 'value': [0, 0, 0]}]},
             {'name': 'Open', 'length': 0.6, 'rotationKeys': [{'time': 0, 'value': [0, 0, 0]},
                                                             {'time': 0.6, 'value': [0, -100, 0]}]}],
         'transitions': [
             {'from': 'Closed', 'to': 'Open', 'conditions': [{'parameter': 'open', 'mode': 'true'}]},
             {'from': 'Open', 'to': 'Closed', 'conditions': [{'parameter': 'open', 'mode': 'false'}],
              'duration': 0.5}]},
        {'type': 'DoorSystem'}],
     'children': [
         {'name': 'ShelterDoorPanel', 'tag': 'Door', 'position': [0.5, 0.8, 0], 'components': [
             {'type': 'BoxCollider', 'size': [0.98, 1.6, 0.1]},
             {'type': 'MeshRenderer', 'mesh': 'box', 'size': [0.98, 1.6, 0.1], 'color': [0.5, 0.32, 0.16, 1]}]}]},
]}

recycler = {'name': 'Recycler', 'tag': 'Recycle', 'position': [-3, 0, 6], 'components': [
    {'type': 'BoxCollider', 'center': [0, 0.45, 0], 'size': [1.3, 0.9, 1.3]},
    {'type': 'MeshRenderer', 'mesh': 'cylinder', 'size': [1.3, 0.9, 1.3], 'center': [0, 0.45, 0],
     'color': [0.2, 0.55, 0.75, 1]}],
    'children': [{'name': 'RecyclerRim', 'position': [0, 0.92, 0], 'components': [
        {'type': 'MeshRenderer', 'mesh': 'cylinder', 'size': [1.4, 0.06, 1.4], 'color': [0.9, 0.9, 0.85, 1]}]}]}

# One controller of each kind for the map: points are numbered by child
# position, and two controllers of one level would share keys.
dump('nodes.json', {'objects': [
    {'name': 'ResourceNodes', 'children': [node(k, p, i) for i, (k, p) in enumerate(NODES)]},
    {'name': 'GrassPoints', 'components': [{'type': 'ResourcesController'}],
     'children': [grass_point(*g) for g in GRASS_POINTS]},
    {'name': 'LootPoints', 'components': [{'type': 'LootController'}],
     'children': [loot_point(k, n, p, i) for i, (k, n, p) in enumerate(LOOSE + SHELTER_LOOT)]},
    recycler,
    shelter,
]})

# ---------------------------------------------------------------- held models


def swing_animator():
    return {'type': 'Animator', 'defaultState': 'Idle', 'triggers': ['hit'], 'states': [
        {'name': 'Idle', 'length': 2, 'loop': True, 'bobAmplitude': [0, 0.006, 0], 'bobFrequency': 0.5},
        {'name': 'Swing', 'length': 0.45,
         'rotationKeys': [{'time': 0, 'value': [0, 0, 0]}, {'time': 0.15, 'value': [-45, 10, 0]},
                          {'time': 0.25, 'value': [55, -5, 0]}, {'time': 0.45, 'value': [0, 0, 0]}],
         # The blade lands here: one tool hit per swing.
         'events': [{'name': 'UseTools', 'time': 0.25}]}],
        'transitions': [
            {'from': 'Idle', 'to': 'Swing', 'conditions': [{'parameter': 'hit', 'mode': 'trigger'}]},
            {'from': 'Swing', 'to': 'Idle', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.05}]}


def part(name, mesh, pos, size, colour):
    return {'name': name, 'position': pos, 'components': [
        {'type': 'MeshRenderer', 'mesh': mesh, 'size': size, 'color': colour}]}


# Held low on the right, the grip at the model's origin so that the swing
# turns about the hand.
held = {'name': 'HeldItems', 'position': [0.17, -0.2, 0.5], 'children': [
    {'name': 'AxeModel', 'active': False, 'components': [swing_animator(), {'type': 'ToolsController'}],
     'children': [part('AxeHandle', 'cylinder', [0, 0.045, 0], [0.012, 0.13, 0.012], [0.48, 0.32, 0.17, 1]),
                  part('AxeHead', 'box', [0.016, 0.1, 0], [0.045, 0.03, 0.012], [0.6, 0.6, 0.56, 1])]},
    {'name': 'PickModel', 'active': False, 'components': [swing_animator(), {'type': 'ToolsController'}],
     'children': [part('PickHandle', 'cylinder', [0, 0.045, 0], [0.013, 0.14, 0.013], [0.4, 0.26, 0.13, 1]),
                  part('PickThorn', 'cone', [0.0, 0.13, 0.0], [0.025, 0.05, 0.025], [0.86, 0.84, 0.72, 1])]},
    {'name': 'LanternModel', 'active': False,
     'children': [part('LanternHusk', 'sphere', [0, 0.03, 0], [0.04, 0.055, 0.04], [0.97, 0.89, 0.42, 1])]},
]}
dump('held_items.json', {'objects': [held]})

# ---------------------------------------------------------------- interface


def rt(anchor, pos, size, pivot=None, anchor_max=None):
    r = {'type': 'RectTransform', 'anchorMin': anchor, 'anchorMax': anchor_max or anchor,
         'anchoredPosition': pos, 'sizeDelta': size}
    if pivot:
        r['pivot'] = pivot
    return r


STRETCH = {'type': 'RectTransform', 'anchorMin': [0, 0], 'anchorMax': [1, 1],
           'anchoredPosition': [0, 0], 'sizeDelta': [0, 0]}
C = [0.5, 0.5]


def image(color=(1, 1, 1, 1), sprite='', raycast=True, **extra):
    i = {'type': 'Image', 'color': list(color)}
    if sprite:
        i['sprite'] = sprite
    if not raycast:
        i['raycastTarget'] = False
    i.update(extra)
    return i


def text(t, size=36, color=(1, 1, 1, 1), align=1):
    return {'type': 'Text', 'text': t, 'fontSize': size, 'color': list(color), 'alignment': align}


def obj(name, comps, children=None, active=True, tag=None):
    o = {'name': name, 'components': comps}
    if children:
        o['children'] = children
    if not active:
        o['active'] = False
    if tag:
        o['tag'] = tag
    return o


def label(name, t, pos, size, fs=32, anchor=C, color=(1, 1, 1, 1), align=1):
    return obj(name, [rt(anchor, pos, size), text(t, fs, color, align)])


def button(name, pos, size, call, caption=None, anchor=C, target='Gameplay', color=(0.95, 0.75, 0.25, 1),
           arg=None, sprite='', extra=None, children=None, active=True, fs=32):
    binding = {'target': target, 'call': call}
    if arg is not None:
        binding['arg'] = arg
    comps = [rt(anchor, pos, size), image(color, sprite), {'type': 'Button', 'onClick': [binding]}]
    comps += extra or []
    kids = list(children or [])
    if caption:
        kids.append(obj(name + 'Label', [STRETCH, text(caption, fs, (0.1, 0.07, 0.03, 1))]))
    return obj(name, comps, kids, active)


def closer(name, panel, pos, size, caption='OK', anchor=C):
    # A button that hides its panel (the toggle script, bound on itself).
    return button(name, pos, size, 'AdminConvas.ActiveConvas', caption, anchor, target=name,
                  extra=[{'type': 'AdminConvas', 'convas': panel}])


SLOT_COLOURS = [1, 1, 1, 0.3, 1, 1, 1, 1]  # empty look, filled look


def slot(name, pos, size=120, anchor=C, extra=None, active=True):
    return obj(name, [rt(anchor, pos, [size, size]), image((1, 1, 1, 0.9), 'slot'),
                      {'type': 'Slot', 'colors_sprite': SLOT_COLOURS, 'hp_bar': name + 'Durability'}]
               + (extra or []), [
        obj(name + 'Frame', [STRETCH, image((1, 1, 1, 1), 'slot_frame', False)], active=False),
        obj(name + 'Icon', [rt(C, [0, 4], [size - 30, size - 30]), image((1, 1, 1, 0.45), 'slot_empty', False)], [
            obj(name + 'CountBox', [rt([1, 1], [-8, -10], [46, 34]), image((1, 1, 1, 1), 'count_box', False)], [
                obj(name + 'Count', [STRETCH, text('', 26)])])]),
        obj(name + 'Durability', [rt([0.5, 0], [0, 10], [size - 24, 10]), image((0.15, 0.1, 0.08, 0.8), '', False),
                                  {'type': 'Slider', 'minValue': 0, 'maxValue': 1, 'value': 1,
                                   'fill': name + 'DurabilityFill'}], [
            obj(name + 'DurabilityFill', [STRETCH, image((0.45, 0.85, 0.3, 1), '', False)])], active=False),
    ], active)


HAND = ['Hand%d' % i for i in range(5)]
LIST = ['List%d' % i for i in range(20)]
PACK = ['Backpack%d' % i for i in range(8)]
EQUIP = [('EquipHead', 'head', 'Head'), ('EquipBody', 'body', 'Body'), ('EquipLegs', 'pants', 'Legs'),
         ('EquipBackpack', 'backpack', 'Backpack')]

hotbar_children = []
for i, h in enumerate(HAND):
    x = (i - 2) * 135
    if i >= 2:
        hotbar_children.append(obj(h + 'Locked', [rt(C, [x, 0], [120, 120]), image((0.25, 0.22, 0.2, 0.7), 'slot')], [
            obj(h + 'LockIcon', [rt(C, [0, 0], [64, 64]), image((1, 1, 1, 0.9), 'icon_lock', False)])]))
    hotbar_children.append(obj(h + 'Focus', [rt(C, [x, 0], [138, 138]), image((1, 1, 1, 1), 'slot_frame', False)],
                               active=False))
    hotbar_children.append(slot(h, [x, 0], extra=[
        {'type': 'Button', 'onClick': [{'target': 'Gameplay', 'call': 'HotbarSlots.button_slot', 'arg': i}]}],
        active=i < 2))
    hotbar_children.append(obj(h + 'Key', [rt(C, [x - 44, 44], [30, 30]), text(str(i + 1), 24, (1, 0.9, 0.6, 1))],
                               active=i < 2))

panel_colour = (0.1, 0.08, 0.06, 0.9)


def message_panel(name, caption, extra_children=None):
    kids = [label(name + 'Text', caption, [0, 30], [820, 120], 34)]
    kids += extra_children or []
    kids.append(closer(name + 'Close', name, [300 if extra_children else 0, -65], [200, 70]))
    return obj(name, [rt(C, [0, 250], [900, 230]), image(panel_colour)], kids, active=False, tag='Block')


errors = [
    message_panel('FullHandsPanel', 'Your hands are full. Free a hand slot, or unlock another one.', [
        button('FullHandsUnlock', [-120, -65], [380, 70], 'Inventory.RewardOpenSlots', 'Unlock a hand slot')]),
    obj('UnusedErrorPanel', [rt(C, [0, 250], [10, 10])], active=False),
    message_panel('NoCoinsPanel', 'Not enough coins.'),
    message_panel('NoSyringesPanel', 'Not enough syringes.'),
    obj('MessagePanel', [rt(C, [0, 250], [900, 230]), image(panel_colour)], [
        obj('MessageText', [rt(C, [0, 30], [820, 120]), text('', 34)]),
        closer('MessagePanelClose', 'MessagePanel', [0, -65], [200, 70])], active=False, tag='Block'),
]

list_slots = []
for i, n in enumerate(LIST):
    col, row = i % 4, i // 4
    list_slots.append(slot(n, [70 + col * 135, -(70 + row * 135)], anchor=[0, 1]))
list_height = 5 * 135 + 10

pack_children = []
for i, n in enumerate(PACK):
    col, row = i % 4, i // 4
    pos = [(col - 1.5) * 135, 60 - row * 135]
    pack_children.append(slot(n, pos, active=False))
for i, n in enumerate(PACK):
    col, row = i % 4, i // 4
    pos = [(col - 1.5) * 135, 60 - row * 135]
    pack_children.append(obj('BackpackCover%d' % i, [rt(C, pos, [120, 120]), image((0.2, 0.18, 0.16, 0.8), 'slot')], [
        obj('BackpackCover%dLock' % i, [rt(C, [0, 0], [56, 56]), image((1, 1, 1, 0.7), 'icon_lock', False)])]))

equip_children = []
for i, (n, kind, caption) in enumerate(EQUIP):
    pos = [-80, 170 - i * 150] if kind != 'backpack' else [90, 20]
    equip_children.append(slot(n, pos, extra=[{'type': 'EquipmentSlot', 'equipmentType': kind, 'inv': 'Gameplay'}]))
    equip_children.append(label(n + 'Caption', caption, [pos[0], pos[1] - 75], [160, 30], 24))
equip_children += [
    label('ArmourCaption', 'Armour', [-80, -330], [160, 40], 28),
    obj('ArmourValue', [rt(C, [60, -330], [120, 40]), text('0%', 30, (1, 0.85, 0.4, 1))]),
]

screen = obj('InventoryScreen', [rt(C, [0, 70], [1500, 820]), image((0.13, 0.1, 0.07, 0.94))], [
    label('InventoryTitle', 'Inventory', [0, 365], [600, 60], 46),
    closer('InventoryClose', 'InventoryScreen', [700, 360], [70, 70], 'X'),
    label('BagCaption', 'Bag', [-470, 310], [300, 40], 30),
    obj('ListView', [rt(C, [-470, -10], [560, 600]), image((0, 0, 0, 0.3)), {'type': 'Mask'},
                     {'type': 'ScrollView', 'content': 'ListContent', 'viewport': 'ListView'}], [
        obj('ListContent', [{'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1], 'pivot': [0.5, 1],
                             'anchoredPosition': [0, 0], 'sizeDelta': [0, list_height]}], list_slots)]),
    label('BackpackCaption', 'Backpack', [60, 310], [300, 40], 30),
    obj('BackpackPanel', [rt(C, [60, 120], [560, 300])], pack_children),
    label('EquipmentCaption', 'Equipment', [520, 310], [300, 40], 30),
    obj('EquipmentPanel', [rt(C, [520, 0], [400, 700])], equip_children),
    label('InventoryHint', 'Drag items between slots. Q throws the item under the pointer away.',
          [60, -110], [620, 80], 24, color=(0.9, 0.85, 0.75, 1)),
    button('DeleteButton', [-50, -330], [220, 80], 'DragInventory.DeleteItem', 'Delete',
           color=(0.85, 0.35, 0.3, 1), active=False),
    button('UseButton', [200, -330], [220, 80], 'DragInventory.Equip', 'Use', active=False),
    obj('NoFreeSlotPopup', [rt(C, [0, 0], [760, 240]), image(panel_colour)], [
        label('NoFreeSlotText', 'No free hand slot for this tool. Empty hand slot 1 or 2 first.', [0, 35],
              [700, 120], 32),
        closer('NoFreeSlotClose', 'NoFreeSlotPopup', [0, -70], [200, 70])], active=False, tag='Block'),
], active=False)

hud = [
    obj('Crosshair', [rt(C, [0, 0], [26, 26]), image((1, 1, 1, 0.8), 'crosshair', False)]),
    obj('CrosshairHighlight', [rt(C, [0, 0], [46, 46]), image((1, 0.85, 0.3, 1), 'crosshair', False)], active=False),
    obj('DoorRing', [rt(C, [0, 0], [120, 120]), image((1, 0.9, 0.5, 1), 'door_ring', False, fillMethod=1,
                                                      fillAmount=0)], active=False),
    obj('TargetHealth', [rt(C, [0, 110], [320, 22]), image((0.1, 0.05, 0.04, 0.8), '', False)], [
        obj('TargetHealthFill', [STRETCH, image((0.85, 0.3, 0.22, 1), '', False, fillMethod=2)])], active=False),
    obj('ActionButton', [rt([1, 0], [-470, 430], [200, 200]), image((0.2, 0.15, 0.1, 0.75), 'slot'),
                         {'type': 'Button', 'onClick': [{'target': 'Gameplay', 'call': 'GameController.button_fight'}]}], [
        obj('TakeRing', [rt(C, [0, 0], [236, 236]), image((0.45, 0.9, 0.4, 1), 'door_ring', False)], active=False),
        obj('FightRing', [rt(C, [0, 0], [236, 236]), image((0.95, 0.4, 0.3, 1), 'door_ring', False)], active=False),
        obj('IconAttack', [rt(C, [0, 0], [130, 130]), image((1, 1, 1, 1), 'icon_attack', False)]),
        obj('IconTake', [rt(C, [0, 0], [130, 130]), image((1, 1, 1, 1), 'icon_take', False)], active=False)]),
    button('TakeButton', [170, -70], [170, 70], 'GameController.button_fight', 'TAKE', active=False),
    obj('Hotbar', [rt([0.5, 0], [0, 85], [700, 140])], hotbar_children),
    button('UnlockSlotButton', [-400, 85], [90, 90], 'Inventory.RewardOpenSlots', None, anchor=[0.5, 0],
           sprite='icon_plus', color=(0.45, 0.75, 0.35, 1)),
    button('InventoryButton', [-510, 85], [90, 90], 'AdminConvas.ActiveConvas', None, anchor=[0.5, 0],
           target='InventoryButton', sprite='icon_bag', color=(0.85, 0.7, 0.45, 1),
           extra=[{'type': 'AdminConvas', 'convas': 'InventoryScreen'}]),
    screen,
] + errors + [
    obj('DragIcon', [rt([0, 0], [0, 0], [110, 110]), image((0, 0, 0, 0), '', False)]),
]
dump('hud_gameplay.json', {'objects': hud})

# ---------------------------------------------------------------- managers
gameplay = {'name': 'Gameplay', 'components': [
    {'type': 'Inventory', 'inventoryObject': 'InventoryScreen', 'equipPanel': 'EquipmentPanel',
     'distance': 2, 'slots': HAND + LIST + PACK, 'equipSlots': [e[0] for e in EQUIP], 'fastbarSlots': HAND,
     'equipInventSlots': HAND[:2], 'handSlots': 'Hotbar', 'but_openSlot': ['UnlockSlotButton'],
     'openSlots': HAND[2:], 'closePanel': [h + 'Key' for h in HAND[2:]], 'alwaysOpenSlots': LIST,
     'backPackSlots': PACK, 'closeBackPack': ['BackpackCover%d' % i for i in range(8)],
     'armorLabel': 'ArmourValue'},
    {'type': 'ErrorSystem', 'errors': ['FullHandsPanel', 'UnusedErrorPanel', 'NoCoinsPanel', 'NoSyringesPanel',
                                       'MessagePanel'], 'customTextError': 'MessageText'},
    {'type': 'HotbarSlots', 'slot': HAND, 'unstaticItems': ['AxeModel', 'PickModel', 'LanternModel'],
     'focusFrame': [h + 'Focus' for h in HAND], 'inventory': 'InventoryScreen'},
    {'type': 'DragInventory', 'inv': 'Gameplay', 'inventory': 'InventoryScreen', 'followMouseImage': 'DragIcon',
     'delete_but': 'DeleteButton', 'use_but': 'UseButton', 'popup_notHaveFreeSlots': 'NoFreeSlotPopup',
     'scroll': 'ListView'},
    {'type': 'SaveSystem', 'handSlots': HAND, 'prefabItems': [template_id(i) for i in range(len(ITEMS))],
     'playerTransform': 'Player', 'bagSlots': LIST, 'backpackSlots': PACK,
     'equipmentSlots': [e[0] for e in EQUIP],
     # The ground's extent, from the bottom of the pond to well above the hills.
     'worldMin': [-60, -8, -60], 'worldMax': [60, 60, 60]},
    {'type': 'GameController', 'inv': 'Gameplay', 'buttonTap': 'TakeRing', 'buttonFight': 'FightRing',
     'buttonAim': 'CrosshairHighlight', 'hp_bar': 'TargetHealth', 'hp_bar_line': 'TargetHealthFill',
     'icon_attack': 'IconAttack', 'icon_take': 'IconTake', 'but_take': 'TakeButton', 'actionRoll': 'DoorRing'},
]}
dump('gameplay.json', {'objects': [gameplay]})
