extends Node
# Usage: godot3-server --path bench/peer --fixed-fps 60 -- SCENARIO N [FRAMES]
#   SCENARIO: walkers | frame
# Prints "peer SCENARIO N: US us/frame, E enters/frame".
# The frame is timed whole, from one physics tick to the next: the scripts' motion, the physics server's
# step and the area signals, as the native side's World::step times all of its frame.

var scenario = "walkers"
var n = 100
var frames = 600
var warm = 10
var tick = 0
var t0 = 0
var enters = 0
var movers = []
var homes = []
var phases = []
var corners = []
var nexts = []
var dt = 1.0 / 60.0

func _ready():
	var args = []
	for a in OS.get_cmdline_args():
		args.append(a)
	var at = args.find("--")
	if at >= 0:
		args = args.slice(at + 1, args.size() - 1)
	if args.size() >= 1:
		scenario = args[0]
	if args.size() >= 2:
		n = int(args[1])
	if args.size() >= 3:
		frames = int(args[2])
	if scenario == "walkers":
		build_walkers()
	else:
		build_frame()

func _on_enter(_other):
	enters += 1

func make_area(layer, mask, monitoring, shape):
	var a = Area.new()
	a.collision_layer = layer
	a.collision_mask = mask
	a.monitoring = monitoring
	a.monitorable = true
	var cs = CollisionShape.new()
	cs.shape = shape
	a.add_child(cs)
	return a

# N walkers with sphere areas on four-point loops over a 100 x 100 floor, and N / 10 static box areas
# that count enters. Walkers (layer 1) are seen by the boxes (layer 2) and see nothing themselves.
func build_walkers():
	var rng = RandomNumberGenerator.new()
	rng.seed = 7
	var box = BoxShape.new()
	box.extents = Vector3(1.0, 0.5, 0.75)
	for i in range(n / 10):
		var t = make_area(2, 1 | 2, true, box)
		t.translation = Vector3(rng.randf_range(-50, 50), 0, rng.randf_range(-50, 50))
		t.rotation_degrees = Vector3(0, rng.randf_range(0, 90), 0)
		t.connect("area_entered", self, "_on_enter")
		add_child(t)
	var sphere = SphereShape.new()
	sphere.radius = 0.4
	for i in range(n):
		var c = Vector3(rng.randf_range(-50, 50), 0, rng.randf_range(-50, 50))
		var r = rng.randf_range(2, 8)
		var loop = [c + Vector3(-r, 0, -r), c + Vector3(r, 0, -r), c + Vector3(r, 0, r), c + Vector3(-r, 0, r)]
		var w = make_area(1, 0, false, sphere)
		w.translation = loop[0]
		add_child(w)
		movers.append(w)
		corners.append(loop)
		nexts.append(0)

# n objects on a grid whose area grows with n, each circling its home point; one in ten a 2 x 2 x 2
# trigger box (layer 2, sees both layers), the rest unit boxes (layer 1, see the triggers only).
func build_frame():
	var side = int(ceil(sqrt(float(n))))
	var unit = BoxShape.new()
	unit.extents = Vector3(0.5, 0.5, 0.5)
	var big = BoxShape.new()
	big.extents = Vector3(1, 1, 1)
	for i in range(n):
		var home = Vector3(float(i % side) * 2.5, 0, float(i / side) * 2.5)
		var a
		if i % 10 == 0:
			a = make_area(2, 1 | 2, true, big)
		else:
			a = make_area(1, 2, true, unit)
		a.translation = home
		a.connect("area_entered", self, "_on_enter")
		add_child(a)
		movers.append(a)
		homes.append(home)
		phases.append(float(i) * 0.7)

func step_walkers():
	var step = 3.0 * dt
	for i in range(movers.size()):
		var w = movers[i]
		var p = w.translation
		var target = corners[i][nexts[i]]
		var to = target - p
		var d = to.length()
		if d <= step:
			w.translation = target
			nexts[i] = (nexts[i] + 1) % 4
		else:
			w.translation = p + to * (step / d)

func step_frame():
	for i in range(movers.size()):
		var ph = phases[i] + dt * 2.0
		phases[i] = ph
		movers[i].translation = homes[i] + Vector3(cos(ph), 0, sin(ph)) * 0.8

func _physics_process(_delta):
	tick += 1
	if tick == warm:
		enters = 0
		t0 = OS.get_ticks_usec()
	elif tick == warm + frames:
		var us = float(OS.get_ticks_usec() - t0) / frames
		print("peer %s %d: %.3f us/frame, %.3f enters/frame" % [scenario, n, us, float(enters) / frames])
		get_tree().quit()
		return
	if scenario == "walkers":
		step_walkers()
	else:
		step_frame()
