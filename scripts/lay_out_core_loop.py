#!/usr/bin/env python3
"""Writes the scene data of the core loop into data/scenes/: the item
catalogue (items.json), the resource nodes in their grass points, the loot
points that lay the pick-ups, the recycling point and the shelter
(nodes.json) and the held tool models under the camera (held_items.json).
The interface and the managers are lay_out_interface.py's. Item ids are
positions in ITEMS: saved slots name items by id, so new kinds
go at the end."""
import json, math, os, sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'scenes')


def dump(name, doc):
    with open(os.path.join(OUT, name), 'w') as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write('\n')


# ---------------------------------------------------------------- items
# id, template name, kind fields
ITEMS = [
    dict(name='Fibre', sprite='item_fibre', type='', slot='slot_resource', stack=64, price=2,
         mesh=('blade', [0.14, 0.8, 0.06], [0.78, 0.72, 0.45, 1], 'grass'),
         desc='Tough strands from a grass blade. Woven into rope and cloth.'),
    dict(name='Leaf', sprite='item_leaf', type='', slot='slot_resource', stack=64, price=2,
         mesh=('plane', [0.7, 1, 0.55], [0.36, 0.62, 0.26, 1], 'leaf'),
         desc='A fresh clover leaf. Light and easy to fold.'),
    dict(name='Twig', sprite='item_twig', type='', slot='slot_resource', stack=32, price=3,
         mesh=('box', [0.9, 0.14, 0.14], [0.42, 0.27, 0.14, 1], 'bark'),
         parts=[('Stick', 'cylinder', [0, 0.07, 0], [0, 0, 90], [0.14, 0.9, 0.14], [0.62, 0.44, 0.28, 1], 'bark')],
         desc='A dry twig, good for handles and frames.'),
    dict(name='Pebble chip', sprite='item_pebble', type='', slot='slot_resource', stack=32, price=3,
         mesh=('sphere', [0.36, 0.22, 0.3], [0.72, 0.72, 0.68, 1], 'stone'),
         desc='A sharp flake of stone. The edge of every good tool.'),
    dict(name='Seed', sprite='item_seed', type='', slot='slot_resource', stack=64, price=4,
         mesh=('sphere', [0.26, 0.34, 0.26], [0.78, 0.61, 0.32, 1]),
         desc='A grass seed. The colony stores them for winter.'),
    dict(name='Sap', sprite='item_sap', type='', slot='slot_resource', stack=32, price=5,
         mesh=('sphere', [0.28, 0.26, 0.28], [0.85, 0.54, 0.11, 1]),
         desc='Sticky sap from bark. Glues parts together.'),
    dict(name='Berry', sprite='item_berry', type='Food', slot='slot_food', stack=16, price=4,
         add_hp=5, add_food=25, add_water=5,
         mesh=('sphere', [0.6, 0.56, 0.6], [0.7, 0.12, 0.17, 1]),
         parts=[('Fruit', 'sphere', [0, 0.28, 0], [0, 0, 0], [0.6, 0.56, 0.6], [0.7, 0.12, 0.17, 1]),
                ('Calyx', 'sphere', [0, 0.55, 0], [0, 0, 0], [0.22, 0.07, 0.22], [0.3, 0.5, 0.2, 1]),
                ('Stalk', 'cylinder', [0, 0.62, 0], [12, 0, 0], [0.04, 0.14, 0.04], [0.36, 0.42, 0.2, 1])],
         desc='A ripe berry. Fills the stomach and a little of the thirst.'),
    dict(name='Mushroom', sprite='item_mushroom', type='Food', slot='slot_food', stack=16, price=5,
         add_hp=10, add_food=35,
         mesh=('cone', [0.5, 0.45, 0.5], [0.66, 0.27, 0.16, 1]),
         parts=[('Stem', 'cylinder', [0, 0.15, 0], [0, 0, 0], [0.16, 0.3, 0.16], [0.93, 0.89, 0.8, 1]),
                ('Cap', 'sphere', [0, 0.32, 0], [0, 0, 0], [0.5, 0.26, 0.5], [0.66, 0.27, 0.16, 1])],
         desc='A small field mushroom. Filling and good for the wounds.'),
    dict(name='Dew drop', sprite='item_dew', type='Food', slot='slot_food', stack=16, price=3,
         add_water=30,
         mesh=('sphere', [0.38, 0.34, 0.38], [0.62, 0.84, 0.97, 0.7]),
         desc='Clear morning dew. Drink it before it dries.'),
    dict(name='Honeydew', sprite='item_honeydew', type='Food', slot='slot_food', stack=16, price=7,
         add_hp=15, add_food=10, add_water=20,
         mesh=('sphere', [0.3, 0.26, 0.3], [0.79, 0.85, 0.29, 0.9]),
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
         armor=10, mesh=('sphere', [0.45, 0.26, 0.45], [0.6, 0.42, 0.21, 1], 'bark'),
         desc='An acorn cap worn as a helmet. Armour 10%.'),
    dict(name='Beetle shell', sprite='item_vest', type='body', slot='slot_armour', stack=1, price=20,
         armor=20, mesh=('sphere', [0.5, 0.22, 0.62], [0.18, 0.37, 0.32, 1]),
         desc='The wing case of a beetle, strapped on as a vest. Armour 20%.'),
    dict(name='Leaf leggings', sprite='item_leggings', type='pants', slot='slot_armour', stack=1,
         price=10, armor=8, mesh=('box', [0.45, 0.1, 0.45], [0.5, 0.7, 0.32, 1], 'leaf'),
         desc='Folded leaves bound around the legs. Armour 8%.'),
    dict(name='Leaf backpack', sprite='item_backpack', type='backpack', slot='slot_armour', stack=1,
         price=25, backpack=4, mesh=('box', [0.45, 0.4, 0.3], [0.55, 0.75, 0.32, 1], 'leaf'),
         desc='A rolled leaf with fibre straps. Opens four backpack slots.'),
    dict(name='Glow lantern', sprite='item_lantern', type='Loot', slot='slot_tool', stack=1,
         price=8, index=2, mesh=('sphere', [0.3, 0.4, 0.3], [0.97, 0.89, 0.42, 1]),
         desc='A glow-worm in a seed husk. Carried in the hand; lights the way.'),
    # Building parts: made on the building tab of the crafting screen and
    # handed over to the construction sites.
    dict(name='Twig bundle', sprite='item_twig_bundle', type='', slot='slot_resource', stack=16, price=8,
         mesh=('cylinder', [0.4, 0.6, 0.4], [0.62, 0.42, 0.24, 1], 'bark'),
         desc='Twigs tied with fibre. The beams of a bridge or a frame.'),
    dict(name='Leaf panel', sprite='item_leaf_panel', type='', slot='slot_resource', stack=16, price=9,
         mesh=('box', [0.8, 0.06, 0.6], [0.42, 0.7, 0.3, 1], 'leaf'),
         desc='Leaves stitched into a sheet and stiffened with sap. Walls and roofs.'),
    dict(name='Pebble footing', sprite='item_pebble_footing', type='', slot='slot_resource', stack=16,
         price=9, mesh=('box', [0.5, 0.25, 0.5], [0.78, 0.76, 0.7, 1], 'stone'),
         desc='Pebble chips set in sap. A firm footing for anything you build.'),
    # Crafted food and drink.
    dict(name='Seed cake', sprite='item_seed_cake', type='Food', slot='slot_food', stack=16, price=6,
         add_hp=5, add_food=40,
         mesh=('cylinder', [0.45, 0.16, 0.45], [0.82, 0.64, 0.36, 1]),
         desc='Seeds pressed together with sap and baked in the sun. Very filling.'),
    dict(name='Berry juice', sprite='item_berry_juice', type='Food', slot='slot_food', stack=16, price=6,
         add_hp=5, add_food=10, add_water=40,
         mesh=('cylinder', [0.3, 0.4, 0.3], [0.62, 0.1, 0.2, 0.9]),
         desc='Crushed berries thinned with dew, in a seed husk. Quenches the thirst.'),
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
    mesh, size, colour = it['mesh'][:3]
    half = max(size[1], 0.12) / 2
    t = {'name': template_id(i), 'tag': 'Loot', 'components': [
        item,
        # A trigger: the aim and the take action find it, the body walks through.
        {'type': 'BoxCollider', 'isTrigger': True, 'center': [0, half, 0],
         'size': [max(size[0], 0.3), max(size[1], 0.3), max(size[2], 0.3)]}]}
    if 'parts' in it:
        t['children'] = [{'name': template_id(i) + p[0], 'position': p[2], 'euler': p[3], 'components': [
            renderer(p[1], p[4], p[5], *p[6:])]} for p in it['parts']]
    else:
        t['components'].append(renderer(mesh, size, colour, *it['mesh'][3:], center=[0, half, 0]))
    return t


def renderer(mesh, size, colour, texture=None, tiling=None, center=None):
    """A mesh renderer; a texture is one of data/textures, tinted by the colour."""
    r = {'type': 'MeshRenderer', 'mesh': mesh, 'size': size}
    if center is not None:
        r['center'] = center
    r['color'] = colour
    if texture:
        r['texture'] = texture
        if tiling:
            r['tiling'] = tiling
    return r



ID = {ITEMS[i]['name']: template_id(i) for i in range(len(ITEMS))}

# ---------------------------------------------------------------- world
NODE_KINDS = {
    # name: hp, drops, collider size, mesh, mesh size, colour. What can be
    # felled must read as such against the meadow's own grass, pebbles and
    # twigs: ripe straw-yellow blades with seed heads, a sandstone pebble with
    # a pale flaked top, a twig with pale broken ends (see NODE_MARKS).
    'Grass blade': (30, ['Fibre', 'Fibre', 'Seed'], [0.5, 3.2, 0.3], 'blade', [0.5, 3.2, 0.2],
                    [0.95, 0.85, 0.42, 1], 'grass'),
    'Clover': (20, ['Leaf', 'Leaf'], [1.4, 0.9, 1.4], 'sphere', [1.4, 0.7, 1.4], [0.36, 0.66, 0.28, 1], 'leaf'),
    'Dry twig': (40, ['Twig', 'Twig'], [2.6, 0.4, 0.4], 'box', [2.6, 0.35, 0.35], [0.72, 0.5, 0.3, 1], 'bark'),
    'Pebble': (60, ['Pebble chip', 'Pebble chip'], [1.3, 1.0, 1.2], 'sphere', [1.3, 1.0, 1.2],
               [0.95, 0.82, 0.64, 1], 'stone'),
    'Sap bead': (25, ['Sap'], [0.5, 0.5, 0.3], 'sphere', [0.5, 0.5, 0.3], [0.86, 0.55, 0.12, 1], None),
}
# What a tool hit on each kind sounds like.
HIT_SOUND = {'Grass blade': 'hit_grass', 'Clover': 'hit_soft', 'Sap bead': 'hit_soft', 'Dry twig': 'hit_wood',
             'Pebble': 'hit_stone'}
# Marks on the fellable kinds: name, mesh, local position, size, colour.
NODE_MARKS = {
    'Grass blade': [('SeedHead', 'sphere', [0, 3.15, 0], [0.34, 0.7, 0.3], [0.68, 0.5, 0.22, 1]),
                    ('SeedTip', 'cone', [0, 3.55, 0], [0.16, 0.3, 0.16], [0.62, 0.45, 0.2, 1])],
    'Dry twig': [('BrokenEndEast', 'cylinder', [1.3, 0.17, 0], [0.3, 0.08, 0.3], [0.93, 0.85, 0.66, 1]),
                 ('BrokenEndWest', 'cylinder', [-1.3, 0.17, 0], [0.3, 0.08, 0.3], [0.93, 0.85, 0.66, 1])],
    'Pebble': [('Flakes', 'sphere', [0.1, 0.92, 0.05], [0.55, 0.16, 0.45], [0.95, 0.9, 0.8, 1])],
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
    hp, drops, col, mesh, msize, colour, texture = NODE_KINDS[kind]
    return {'name': node_name(n), 'tag': 'Resources', 'position': pos, 'components': [
        {'type': 'ResourcesItem', 'hp': hp, 'hp_max': hp, 'resources': [ID[d] for d in drops],
         'hitSound': HIT_SOUND[kind]},
        {'type': 'BoxCollider', 'center': [0, col[1] / 2, 0], 'size': col},
        renderer(mesh, msize, colour, texture, center=[0, msize[1] / 2, 0])],
        'children': [{'name': node_name(n) + ' ' + m[0], 'position': m[2], 'components': [
            {'type': 'MeshRenderer', 'mesh': m[1], 'size': m[3], 'color': m[4]}]}
            for m in NODE_MARKS.get(kind, [])]}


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

# The recycling point: a bottle cap standing on its rim, its open side
# towards the start, so that the ant sees into it. Its crimped skirt is a ring
# of short boxes, teeth and gaps, in one instanced draw. One box collider
# over the whole cap: the aim and the take action find it from any side.
CAP_RED = [1, 0.3, 0.24, 1]
CAP_RADIUS, CAP_DEPTH, CAP_TEETH = 1.1, 0.7, 20


def cap_tooth(k):
    a = 2 * math.pi * k / CAP_TEETH
    r = CAP_RADIUS - (0.04 if k % 2 else 0)
    return {'name': 'RecyclerSkirt', 'position': [0, round(CAP_RADIUS + r * math.sin(a), 3),
                                                   round(r * math.cos(a), 3)],
            'euler': [round(90 - math.degrees(a), 2), 0, 0],
            'components': [renderer('box', [CAP_DEPTH, 0.09, 0.38], CAP_RED, 'cap')]}


recycler = {'name': 'Recycler', 'tag': 'Recycle', 'position': [-3, 0, 6], 'components': [
    {'type': 'BoxCollider', 'center': [0, CAP_RADIUS, 0],
     'size': [CAP_DEPTH, 2 * CAP_RADIUS + 0.05, 2 * CAP_RADIUS + 0.05]}],
    'children': [
        {'name': 'RecyclerTop', 'position': [-CAP_DEPTH / 2 + 0.05, CAP_RADIUS, 0], 'euler': [0, 0, 90],
         'components': [renderer('cylinder', [2 * CAP_RADIUS, 0.1, 2 * CAP_RADIUS], CAP_RED, 'cap')]},
        {'name': 'RecyclerLiner', 'position': [-CAP_DEPTH / 2 + 0.12, CAP_RADIUS, 0], 'euler': [0, 0, 90],
         'components': [renderer('cylinder', [1.85, 0.04, 1.85], [0.86, 0.84, 0.78, 1])]},
        # What the colony has brought to it: a crumb and a leaf bit inside.
        {'name': 'RecyclerCrumb', 'position': [0, 0.2, 0.35],
         'components': [renderer('sphere', [0.4, 0.28, 0.34], [0.86, 0.7, 0.44, 1])]},
        {'name': 'RecyclerLeafBit', 'position': [0.05, 0.12, -0.3], 'euler': [0, 30, 0],
         'components': [renderer('box', [0.45, 0.03, 0.35], [0.5, 0.62, 0.28, 1], 'leaf')]}]
    + [cap_tooth(k) for k in range(CAP_TEETH)]}

# One controller of each kind for the map: points are numbered by child
# position, and two controllers of one level would share keys.
NODES_DOC = {'objects': [
    {'name': 'ResourceNodes', 'children': [node(k, p, i) for i, (k, p) in enumerate(NODES)]},
    {'name': 'GrassPoints', 'components': [{'type': 'ResourcesController'}],
     'children': [grass_point(*g) for g in GRASS_POINTS]},
    {'name': 'LootPoints', 'components': [{'type': 'LootController'}],
     'children': [loot_point(k, n, p, i) for i, (k, n, p) in enumerate(LOOSE + SHELTER_LOOT)]},
    recycler,
    shelter,
]}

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


def write():
    dump('items.json', {'objects': [], 'templates': [item_template(i) for i in range(len(ITEMS))]})
    dump('nodes.json', NODES_DOC)
    dump('held_items.json', {'objects': [held]})


if __name__ == '__main__':
    write()
