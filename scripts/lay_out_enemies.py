#!/usr/bin/env python3
"""Writes the meadow's enemies into data/scenes/enemies.json: the templates
of the road ant, the box ant and the spider (each a model of the engine's
meshes with its animations), the ant road that road ants and box ants
wander, and the enemy points that keep them in the world.

The models are built in the enemy's own space: +Z forward, the ground at
y = 0 under the feet (the navigation agent puts the object's origin on the
mesh surface). One Animator on each model moves its parts: legs step in a
tripod (ants) or alternating tetrapod (spider) gait, the body bobs, the head
lunges and the mandibles snap in the attack, and the enemy falls on its back
in death and stays there.

Checks that every waypoint and point stands clear of the scene's solids, so
run it again after moving things in the meadow."""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, '..', 'data', 'scenes')
OUT = sys.argv[1] if len(sys.argv) > 1 else SCENES

IGNORE_RAYCAST = 2  # GameObject::kIgnoreRaycastLayer
LEVEL = 0           # scene 1's map number in the point keys


def r3(v):
    return [round(c, 3) for c in v]


def mesh(kind, size, colour, center=None):
    m = {'type': 'MeshRenderer', 'mesh': kind, 'size': r3(size), 'color': list(colour)}
    if center:
        m['center'] = r3(center)
    return m


def node(name, pos=(0, 0, 0), euler=None, comps=None, children=None, oid=None, tag=None,
         layer=None):
    o = {'name': name, 'position': r3(pos)}
    if oid:
        o['id'] = oid
    if tag:
        o['tag'] = tag
    if layer is not None:
        o['layer'] = layer
    if euler:
        o['euler'] = r3(euler)
    o['components'] = comps or []
    if children:
        o['children'] = children
    return o


def blob(name, pos, size, colour, kind='sphere', euler=None, children=None):
    return node(name, pos, euler, [mesh(kind, size, colour)], children)


def rod(name, a, b, thickness, colour):
    """A cylinder from a to b, both in the parent's XY plane (z equal)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(-dx, dy))  # the cylinder's Y turned onto (dx, dy)
    mid = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, a[2]]
    return blob(name, mid, [thickness, length, thickness], colour, 'cylinder', [0, 0, angle])


# ---------------------------------------------------------------- legs


def leg(name, side, hip, rest_yaw, knee, foot, thickness, colour, foot_colour):
    """A leg hinged at the hip: a pivot turned by rest_yaw about Y, the leg
    reaching out along the pivot's +X (right, side 1) or -X (left, side -1).
    knee and foot are (reach, height) in the pivot's space; swinging the pivot
    about Y moves the foot forward and back, rolling it about Z lifts it."""
    s = side
    k = [s * knee[0], knee[1], 0]
    f = [s * foot[0], foot[1], 0]
    return node(name, hip, [0, rest_yaw, 0], children=[
        rod(name + 'Femur', [0, 0, 0], k, thickness, colour),
        blob(name + 'Knee', k, [thickness * 1.25] * 3, colour),
        rod(name + 'Tibia', k, f, thickness * 0.8, colour),
        blob(name + 'Foot', f, [thickness * 0.9] * 3, foot_colour)])


def gait_keys(side, phase, cycle, swing, lift, samples=8):
    """Rotation keys of one leg over a looping cycle: half the cycle on the
    ground pushing back, half in the air reaching forward."""
    keys = []
    for i in range(samples + 1):
        u = (i / samples + phase) % 1.0
        if u < 0.5:
            forward, up = swing * (1 - 4 * u), 0.0
        else:
            w = (u - 0.5) / 0.5
            forward, up = -swing + 2 * swing * w, lift * math.sin(math.pi * w)
        keys.append({'time': round(cycle * i / samples, 4),
                     'value': r3([0, -side * forward, side * up])})
    return keys


def keys(*pairs):
    return [{'time': t, 'value': r3(v)} for t, v in pairs]


def track(target, **curves):
    t = {'target': target}
    t.update(curves)
    return t


# ---------------------------------------------------------------- animator


def animator(legs, cycle, run_speed, body_top, attack, antennae, head='HeadPivot'):
    """legs: (name, side, phase) of every leg; cycle: seconds of one walking
    stride; run_speed: how much faster the Run state plays it; body_top: the
    height of the highest point of the back (what it lies on when dead)."""
    gait = [track(n, rotationKeys=gait_keys(s, p, cycle, 24, 22)) for n, s, p in legs]
    bob = track('Body', bobAmplitude=[0, 0.02, 0], bobFrequency=round(2 / cycle, 3))
    feel = [track(a, bobRotation=[8, 10 * s, 0], bobFrequency=f) for a, s, f in antennae]
    idle = [track('Body', bobAmplitude=[0, 0.008, 0], bobFrequency=0.6)]
    idle += [track(a, bobRotation=[6, 6 * s, 0], bobFrequency=0.5 + 0.1 * i)
             for i, (a, s, _) in enumerate(antennae)]

    length, bite = attack
    strike = [
        track(head, rotationKeys=keys((0, [0, 0, 0]), (bite * 0.55, [-18, 0, 0]),
                                      (bite, [22, 0, 0]), (length, [0, 0, 0])),
              positionKeys=keys((0, [0, 0, 0]), (bite * 0.55, [0, 0.03, -0.06]),
                                (bite, [0, -0.03, 0.16]), (length, [0, 0, 0]))),
        track('Body', positionKeys=keys((0, [0, 0, 0]), (bite * 0.55, [0, 0, -0.05]),
                                        (bite, [0, -0.02, 0.1]), (length, [0, 0, 0]))),
    ]
    for jaw, s in (('JawL', -1), ('JawR', 1)):
        strike.append(track(jaw, rotationKeys=keys(
            (0, [0, 0, 0]), (bite * 0.7, [0, 32 * s, 0]), (bite, [0, -14 * s, 0]),
            (length, [0, 0, 0]))))

    # Over onto the back: a roll about the forward axis, lifted by the height
    # of the back so that the back comes to rest on the ground; the legs curl
    # up over the belly.
    fall = [track(n, rotationKeys=keys((0, [0, 0, 0]), (0.5, [0, 0, -s * 35]),
                                       (0.8, [0, -s * 10, -s * 55]))) for n, s, _ in legs]
    fall += [track(a, rotationKeys=keys((0, [0, 0, 0]), (0.8, [30, 0, 0])))
             for a, _, _ in antennae]

    def state(name, length, loop, speed=1.0, tracks=None, **extra):
        s = {'name': name, 'length': length, 'loop': loop, 'speed': speed}
        s.update(extra)
        if tracks:
            s['tracks'] = tracks
        return s

    def when(parameter, mode):
        return {'parameter': parameter, 'mode': mode}

    def go(a, b, conditions, duration=0.12, exit_time=None):
        t = {'from': a, 'to': b, 'conditions': conditions, 'duration': duration}
        if exit_time is not None:
            t['hasExitTime'] = True
            t['exitTime'] = exit_time
        return t

    states = [
        state('Stay', 2.0, True, tracks=idle),
        state('Walk', cycle, True, tracks=gait + [bob] + feel),
        state('Run', cycle, True, run_speed, tracks=gait + [bob] + feel),
        state('Attack', length, False, tracks=strike, events=[
            {'name': 'AttackStateOn', 'time': 0},
            {'name': 'Attack', 'time': bite},
            {'name': 'AttackStateOff', 'time': length}]),
        state('Death', 0.8, False, tracks=fall,
              rotationKeys=keys((0, [0, 0, 0]), (0.35, [0, 0, 95]), (0.8, [0, 0, 180])),
              positionKeys=keys((0, [0, 0, 0]), (0.35, [0, body_top * 0.6, 0]),
                                (0.8, [0, body_top, 0]))),
    ]
    transitions = [go('*', 'Death', [when('death', 'true')], 0.1)]
    for moving in ('Stay', 'Walk', 'Run'):
        transitions.append(go(moving, 'Attack', [when('attack', 'trigger')], 0.06))
    transitions += [
        go('Stay', 'Run', [when('run', 'true')]),
        go('Stay', 'Walk', [when('walk', 'true')]),
        go('Walk', 'Run', [when('run', 'true')]),
        go('Walk', 'Stay', [when('walk', 'false')]),
        go('Run', 'Stay', [when('run', 'false'), when('walk', 'false')]),
        go('Run', 'Walk', [when('run', 'false')]),
        go('Attack', 'Stay', [], 0.1, exit_time=1),
    ]
    return {'type': 'Animator', 'defaultState': 'Stay',
            'boolParameters': [{'name': n, 'value': False} for n in ('walk', 'run', 'death')],
            'triggers': ['attack'], 'states': states, 'transitions': transitions}


# ---------------------------------------------------------------- ants

ANT_LEGS = [  # name, side, phase: a tripod of L1, R2, L3 against R1, L2, R3
    ('LegL1', -1, 0.0), ('LegR2', 1, 0.0), ('LegL3', -1, 0.0),
    ('LegR1', 1, 0.5), ('LegL2', -1, 0.5), ('LegR3', 1, 0.5)]
ANT_HIPS = {1: (0.2, 32), 2: (0.04, 2), 3: (-0.12, -30)}  # z on the thorax, rest spread
ANT_CYCLE = 0.5
ANT_SWING = math.radians(24)
ANT_REACH = 0.6  # hip to foot, across the ground
ANT_BODY_TOP = 0.8  # top of the gaster
ANT_HIP = 0.42
FOOT_REST = 0.027  # a foot's centre: its ball just touches the ground


def ant_model(prefix, body, legs_colour, dark, extras=()):
    """An ant about as tall as the player: head, thorax, petiole and gaster,
    six legs, elbowed antennae and mandibles."""
    feet = dark
    head = node('HeadPivot', [0, 0.5, 0.33], children=[
        blob('Head', [0, 0.02, 0.2], [0.42, 0.36, 0.4], body),
        blob('EyeL', [-0.17, 0.07, 0.27], [0.09, 0.11, 0.11], dark),
        blob('EyeR', [0.17, 0.07, 0.27], [0.09, 0.11, 0.11], dark),
        node('JawL', [-0.09, -0.08, 0.36], [0, 20, 0], children=[
            blob('JawLBlade', [0.02, 0, 0.09], [0.06, 0.05, 0.2], legs_colour, 'cone', [90, 0, 0])]),
        node('JawR', [0.09, -0.08, 0.36], [0, -20, 0], children=[
            blob('JawRBlade', [-0.02, 0, 0.09], [0.06, 0.05, 0.2], legs_colour, 'cone', [90, 0, 0])]),
    ] + [node('Antenna' + s, [x * 0.09, 0.14, 0.33], [35, x * 25, 0], children=[
        rod('Antenna' + s + 'Scape', [0, 0, 0], [0, 0.28, 0], 0.035, legs_colour),
        node('Antenna' + s + 'Elbow', [0, 0.28, 0], [70, 0, 0], children=[
            rod('Antenna' + s + 'Whip', [0, 0, 0], [0, 0.3, 0], 0.03, legs_colour),
            blob('Antenna' + s + 'Club', [0, 0.3, 0], [0.05, 0.08, 0.05], legs_colour)])])
        for s, x in (('L', -1), ('R', 1))])
    trunk = node('Body', children=[
        blob('Thorax', [0, 0.46, 0.06], [0.32, 0.3, 0.56], body),
        blob('Pronotum', [0, 0.53, 0.2], [0.3, 0.22, 0.26], body),
        blob('Petiole', [0, 0.47, -0.28], [0.14, 0.2, 0.14], body),
        blob('Gaster', [0, 0.55, -0.7], [0.56, 0.5, 0.78], body),
        blob('GasterBand', [0, 0.56, -0.62], [0.57, 0.44, 0.12], dark),
        head] + list(extras))
    legs = []
    for name, side, _ in ANT_LEGS:
        z, spread = ANT_HIPS[int(name[-1])]
        legs.append(leg(name, side, [side * 0.14, ANT_HIP, z], -side * spread,
                        (0.33, 0.18), (ANT_REACH, FOOT_REST - ANT_HIP), 0.06, legs_colour, feet))
    return node(prefix + 'Model', oid=prefix + 'Model', children=[trunk] + legs)


def ant_template(prefix, kind, body, legs_colour, dark, agent, enemy, extras=()):
    model = ant_model(prefix, body, legs_colour, dark, extras)
    run_speed = agent['speed'] * ANT_CYCLE / (4 * ANT_SWING * ANT_REACH)
    model['components'] = [
        animator(ANT_LEGS, ANT_CYCLE, round(run_speed, 3), ANT_BODY_TOP, (0.9, 0.45),
                 [('AntennaL', -1, 3.1), ('AntennaR', 1, 2.7)]),
        {'type': 'AntController', 'jj': prefix}]
    return enemy_root(prefix, kind, model, [0, 0.5, 0.85], agent, enemy,
                      collider={'center': [0, 0.5, -0.08], 'size': [0.72, 1.0, 2.0]})


# The key of the controller's kind field in scene data: the component record
# already uses "type" for the component's own name.
KIND_KEY = 'enemyType'


def enemy_root(prefix, kind, model, eye, agent, enemy, collider):
    """The enemy's object at its feet: the controller, the navigation agent,
    a kinematic body with a collider (the player cannot walk through it and
    the aim ray hits it), the eye and the model."""
    controller = {'type': 'EnemyController'}
    controller[KIND_KEY] = kind
    controller.update(enemy)
    controller['EnemyEye'] = prefix + 'Eye'
    controller['zombie'] = prefix + 'Model'
    components = [
        controller,
        dict({'type': 'NavMeshAgent'}, **agent),
        {'type': 'Rigidbody', 'mass': 5, 'isKinematic': True, 'useGravity': False},
        dict({'type': 'BoxCollider'}, **collider),
    ]
    return node(prefix, oid=prefix, tag='Enemy', comps=components,
                children=[node(prefix + 'Eye', eye, oid=prefix + 'Eye'), model])


# ---------------------------------------------------------------- the kinds

RED_BROWN = ([0.58, 0.22, 0.1, 1], [0.45, 0.17, 0.08, 1], [0.12, 0.05, 0.03, 1])
DARK_BROWN = ([0.22, 0.13, 0.08, 1], [0.17, 0.1, 0.07, 1], [0.06, 0.04, 0.03, 1])
POD = [0.56, 0.52, 0.22, 1]
POD_SEAM = [0.36, 0.33, 0.12, 1]
POD_STEM = [0.3, 0.22, 0.1, 1]

# Speeds against the player's (walk 3, run 6 units a second): a hunter
# catches a walking player and loses a running one; the box ant is slow
# enough to catch on foot.
ANT_AGENT = {'speed': 4.5, 'angularSpeed': 360, 'acceleration': 12, 'stoppingDistance': 0.3,
             'radius': 0.5, 'height': 0.85, 'baseOffset': 0, 'updateRotation': True}
BOX_ANT_AGENT = dict(ANT_AGENT, speed=2.5, acceleration=8)
SPIDER_AGENT = {'speed': 4.5, 'angularSpeed': 300, 'acceleration': 14, 'stoppingDistance': 0.3,
                'radius': 0.8, 'height': 1.2, 'baseOffset': 0, 'updateRotation': True}

ROAD_ANT_LOOT = ['ItemSap', 'ItemSeed', 'ItemFibre', 'ItemHoneydew']
SPIDER_LOOT = ['ItemHoneydew', 'ItemSap', 'ItemFibre', 'ItemSeed', 'ItemBeetleShell']
LOOT_BOX = 'LootBoxSeedPod'


def seed_pod(name, pos):
    """The seed pod a box ant carries: the parts of the loot box it drops
    (loot.json's LootBoxSeedPod), turned along the ant's back, so that what
    falls is what was carried."""
    parts = None
    path = os.path.join(SCENES, 'loot.json')
    if os.path.exists(path):
        with open(path) as f:
            for t in json.load(f).get('templates', []):
                if t.get('id', t.get('name')) == LOOT_BOX:
                    parts = [strip_to_looks(c) for c in t.get('children', [])]
    if not parts:
        print('no %s template in loot.json yet: the carried pod is drawn here' % LOOT_BOX)
        parts = [blob('PodHusk', [0, 0.26, 0], [0.52, 1.15, 0.5], POD, 'capsule', [0, 0, 90]),
                 blob('PodSeam', [0, 0.5, 0], [0.92, 0.05, 0.07], POD_SEAM, 'box'),
                 blob('PodStalk', [0.66, 0.34, 0], [0.06, 0.22, 0.06], POD_STEM, 'cylinder',
                      [0, 0, -60])]
    pod = node(name, pos, [0, 90, 0], oid=name, children=parts)
    pod['scale'] = [0.85, 0.85, 0.85]
    return pod


def strip_to_looks(o):
    """A copy of an object tree with only its meshes: the carried pod is
    looked at, never hit, opened or saved."""
    c = {k: v for k, v in o.items() if k in ('name', 'position', 'euler', 'rotation', 'scale')}
    c['name'] = 'Carried' + o.get('name', 'Part')
    c['components'] = [m for m in o.get('components', []) if m.get('type') == 'MeshRenderer']
    if o.get('children'):
        c['children'] = [strip_to_looks(k) for k in o['children']]
    return c


def road_ant(road_span):
    body, legs, dark = RED_BROWN
    return ant_template('RoadAnt', 0, body, legs, dark, ANT_AGENT, {
        'damage': 10, 'ViewAngle': 90, 'ViewDistance': 15, 'DetectionDistance': 3,
        'AttackDistance': 3, 'lootDrop': ROAD_ANT_LOOT, 'countLootinBox': 2})


def box_ant(road_span):
    body, legs, dark = DARK_BROWN
    # It never attacks and only walks toward a waypoint it sees or has
    # within DetectionDistance, so that distance spans the whole road.
    return ant_template('BoxAnt', 1, body, legs, dark, BOX_ANT_AGENT, {
        'damage': 0, 'ViewAngle': 90, 'ViewDistance': 15,
        'DetectionDistance': math.ceil(road_span + 10), 'AttackDistance': 3,
        'boxOnEnemy': 'BoxAntPod', 'dropBox': LOOT_BOX, 'lootDrop': [], 'countLootinBox': 0},
        extras=[seed_pod('BoxAntPod', [0, 0.66, -0.32])])


SPIDER_LEGS = [  # alternating tetrapods: L1, R2, L3, R4 against R1, L2, R3, L4
    ('LegL1', -1, 0.0), ('LegR2', 1, 0.0), ('LegL3', -1, 0.0), ('LegR4', 1, 0.0),
    ('LegR1', 1, 0.5), ('LegL2', -1, 0.5), ('LegR3', 1, 0.5), ('LegL4', -1, 0.5)]
SPIDER_HIPS = {1: (0.32, 55), 2: (0.16, 20), 3: (-0.02, -18), 4: (-0.18, -50)}
SPIDER_CYCLE = 0.7
SPIDER_REACH = 1.25
SPIDER_HIP = 0.6
SPIDER_BODY_TOP = 1.22
SPIDER_BODY = [0.17, 0.15, 0.13, 1]
SPIDER_LEG = [0.22, 0.19, 0.16, 1]
SPIDER_RED = [0.78, 0.16, 0.1, 1]
SPIDER_PALE = [0.85, 0.78, 0.6, 1]
SPIDER_EYE = [0.55, 0.06, 0.05, 1]


def spider():
    head = node('HeadPivot', [0, 0.56, 0.42], children=[
        blob('Chelicerae', [0, -0.04, 0.06], [0.3, 0.26, 0.2], SPIDER_BODY),
        node('JawL', [-0.08, -0.1, 0.12], [0, 12, 0], children=[
            blob('JawLFang', [0, -0.08, 0.02], [0.07, 0.18, 0.07], SPIDER_RED, 'cone', [180, 0, 0])]),
        node('JawR', [0.08, -0.1, 0.12], [0, -12, 0], children=[
            blob('JawRFang', [0, -0.08, 0.02], [0.07, 0.18, 0.07], SPIDER_RED, 'cone', [180, 0, 0])]),
    ] + [blob('Eye' + str(i), [x, y, 0.02], [d, d, d], SPIDER_EYE)
         for i, (x, y, d) in enumerate([(-0.07, 0.14, 0.09), (0.07, 0.14, 0.09), (-0.17, 0.12, 0.06),
                                        (0.17, 0.12, 0.06), (-0.11, 0.2, 0.05), (0.11, 0.2, 0.05)])]
      + [node('Palp' + s, [x * 0.16, -0.02, 0.06], [75, x * 20, 0], children=[
          rod('Palp' + s + 'Rod', [0, 0, 0], [0, 0.3, 0], 0.05, SPIDER_LEG)])
         for s, x in (('L', -1), ('R', 1))])
    # Markings on the back and bands round the sides, so that they show
    # from a player's eye height too.
    marks = [blob('MarkRed', [0, 1.13, -0.7], [0.34, 0.16, 0.46], SPIDER_RED),
             blob('MarkPaleFront', [0, 1.1, -0.4], [0.5, 0.14, 0.12], SPIDER_PALE),
             blob('MarkPaleBack', [0, 0.98, -1.1], [0.44, 0.16, 0.12], SPIDER_PALE),
             blob('MarkBandL', [-0.44, 0.84, -0.8], [0.14, 0.34, 0.5], SPIDER_PALE),
             blob('MarkBandR', [0.44, 0.84, -0.8], [0.14, 0.34, 0.5], SPIDER_PALE),
             blob('MarkSpotL', [-0.3, 1.02, -0.95], [0.16, 0.16, 0.16], SPIDER_RED),
             blob('MarkSpotR', [0.3, 1.02, -0.95], [0.16, 0.16, 0.16], SPIDER_RED)]
    trunk = node('Body', children=[
        blob('Cephalothorax', [0, 0.6, 0.1], [0.72, 0.42, 0.8], SPIDER_BODY),
        blob('Pedicel', [0, 0.66, -0.3], [0.2, 0.2, 0.2], SPIDER_BODY),
        blob('Abdomen', [0, 0.78, -0.8], [1.0, 0.85, 1.15], SPIDER_BODY),
        head] + marks)
    legs = []
    for name, side, _ in SPIDER_LEGS:
        z, spread = SPIDER_HIPS[int(name[-1])]
        legs.append(leg(name, side, [side * 0.28, SPIDER_HIP, z], -side * spread,
                        (0.55, 0.42), (SPIDER_REACH, FOOT_REST - SPIDER_HIP), 0.075, SPIDER_LEG,
                        SPIDER_BODY))
    model = node('SpiderModel', oid='SpiderModel', children=[trunk] + legs)
    run_speed = SPIDER_AGENT['speed'] * SPIDER_CYCLE / (4 * ANT_SWING * SPIDER_REACH)
    model['components'] = [
        animator(SPIDER_LEGS, SPIDER_CYCLE, round(run_speed, 3), SPIDER_BODY_TOP, (1.0, 0.5),
                 [('PalpL', -1, 2.2), ('PalpR', 1, 1.9)]),
        {'type': 'AntController', 'jj': 'Spider'}]
    return enemy_root('Spider', 2, model, [0, 0.66, 0.5], SPIDER_AGENT, {
        'damage': 15, 'ViewAngle': 90, 'ViewDistance': 15, 'DetectionDistance': 3,
        'AttackDistance': 3, 'lootDrop': SPIDER_LOOT, 'countLootinBox': 2},
        collider={'center': [0, 0.6, -0.3], 'size': [1.4, 1.15, 2.2]})


# ---------------------------------------------------------------- road and points

# A loop through the meadow south of the puddle, some twenty steps from the
# start: east of the straight way from the start to the thorn, south of the
# strip between the pond and the puddle (the way to the building sites), and
# clear of the water.
ROAD = [(4, -16), (10, -16), (15, -17), (14, -21), (11, -25), (7, -30), (4, -25)]
# (name, template, position, spawn_timer in one-second checks)
POINTS = [('RoadAnt point north', 'RoadAnt', (6, -17), 90),
          ('RoadAnt point middle', 'RoadAnt', (9, -22), 90),
          ('BoxAnt point', 'BoxAnt', (5, -28), 300),
          # South of the pond, where the way west along the water passes.
          ('Spider point pond', 'Spider', (-18, -15.5), 180)]


def waypoint(i, x, z):
    # The enemy's eye casts a ray at its waypoint and must hit it; on the
    # ignore-ray layer the player's aim never sees it.
    return node('RoadPoint%d' % i, [x, 0, z], layer=IGNORE_RAYCAST, comps=[
        {'type': 'BoxCollider', 'center': [0, 0.5, 0], 'size': [1, 1, 1], 'isTrigger': True}],
        children=[node('RoadPoint%dMark' % i, [0, 0.01, 0],
                       comps=[mesh('plane', [1.4, 1, 1.4], [0.4, 0.29, 0.17, 1])])])


def road():
    return node('AntRoad', comps=[{'type': 'RoadAntWithBox',
                                   'points': ['RoadPoint%d' % i for i in range(len(ROAD))]}],
                children=[waypoint(i, x, z) for i, (x, z) in enumerate(ROAD)])


def points():
    return node('EnemyPoints', comps=[{'type': 'MobController'}], children=[
        node(name, [x, 0, z], comps=[{'type': 'MobPoint', 'level': LEVEL, 'prefab_enemy': template,
                                      'spawn_timer': timer}])
        for name, template, (x, z), timer in POINTS])


# ---------------------------------------------------------------- checks

def solids():
    """Footprints of the scene's solid colliders that stand above the
    ground: (x, z) segments with a half width."""
    out = []

    def walk(o, origin):
        pos = o.get('position', [0, 0, 0])
        at = [origin[i] + pos[i] for i in range(3)]
        scale = o.get('scale', [1, 1, 1])
        for c in o.get('components', []):
            if c.get('isTrigger'):
                continue
            if c['type'] == 'BoxCollider':
                size, centre = c.get('size', [1, 1, 1]), c.get('center', [0, 0, 0])
                top = at[1] + (centre[1] + size[1] / 2) * scale[1]
                if top > 0.05 and at[1] + (centre[1] - size[1] / 2) * scale[1] < 1.5:
                    yaw = math.radians(o.get('euler', [0, 0, 0])[1])
                    if o['name'] == 'Twig':  # a cylinder laid along its local y
                        long_, short = size[1] / 2, size[0] / 2
                    else:
                        sx, sz = size[0] * scale[0] / 2, size[2] * scale[2] / 2
                        long_, short = max(sx, sz), min(sx, sz)
                        if sz > sx:
                            yaw += math.pi / 2
                    h = long_ - short
                    dx, dz = math.cos(yaw) * h, -math.sin(yaw) * h
                    cx, cz = at[0] + centre[0], at[2] + centre[2]
                    out.append(((cx - dx, cz - dz), (cx + dx, cz + dz), short, o['name']))
            elif c['type'] == 'SphereCollider':
                r = c.get('radius', 0.5) * max(scale[0], scale[2])
                if at[1] + r > 0.05:
                    ground = math.sqrt(max(0.0, r * r - min(0.0, at[1]) ** 2))
                    out.append(((at[0], at[2]), (at[0], at[2]), ground, o['name']))
        for child in o.get('children', []):
            walk(child, at)

    for f in ('world.json', 'nodes.json', 'building.json', 'meadow.json'):
        with open(os.path.join(SCENES, f)) as fh:
            for o in json.load(fh)['objects']:
                if 'include' not in o:
                    walk(o, [0, 0, 0])
    return out


def segment_distance(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    length = ax * ax + az * az
    t = 0 if length == 0 else max(0, min(1, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / length))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * az)


WATER = [(-24, -12, -12, 0), (12, -12, 24, 0)]  # the pond and the puddle: x0, z0, x1, z1
CLEARANCE = 1.2  # from any solid: more than an agent's radius and the mesh's margin


def check(spots):
    found = solids()
    for name, (x, z) in spots:
        for a, b, w, what in found:
            gap = segment_distance((x, z), a, b) - w
            assert gap >= CLEARANCE, '%s at (%g, %g) is %.2f from a %s' % (name, x, z, gap, what)
        for x0, z0, x1, z1 in WATER:
            assert not (x0 - 2 < x < x1 + 2 and z0 - 2 < z < z1 + 2), '%s stands in water' % name


def main():
    spots = [('RoadPoint%d' % i, p) for i, p in enumerate(ROAD)] + [(n, p) for n, _, p, _ in POINTS]
    check(spots)
    span = max(math.hypot(a[0] - b[0], a[1] - b[1]) for a in ROAD + [p for _, _, p, _ in POINTS]
               for b in ROAD)
    doc = {'objects': [road(), points()], 'templates': [road_ant(span), box_ant(span), spider()]}
    with open(os.path.join(OUT, 'enemies.json'), 'w') as f:
        json.dump(doc, f, indent=1)
        f.write('\n')
    print('enemies.json: %d waypoints, %d points, road span %.1f' % (len(ROAD), len(POINTS), span))


if __name__ == '__main__':
    main()
