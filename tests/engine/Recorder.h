#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace enginetest {

// Logs every hook it receives as "<object>.<Hook>" into one shared list, in call order. Tests can hang
// behaviour on the hooks through the on* callbacks.
class Recorder : public eng::Component {
    ENG_COMPONENT(Recorder)
public:
    static std::vector<std::string>& log();
    // Runs in every recorder's Awake; scene-file tests have no other way to hang code on a hook.
    static std::function<void(Recorder&)>& awakeProbe();
    std::string label;  // defaults to the object's name
    eng::ObjRef other;
    eng::Prefab spawn;
    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onEnable, onDestroy;
    int updates = 0;

    std::string who() const { return label.empty() ? gameObject()->name : label; }
    void note(const std::string& hook) { log().push_back(who() + "." + hook); }

    void Awake() override {
        note("Awake");
        if (awakeProbe()) awakeProbe()(*this);
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        note("OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        ++updates;
        note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnTriggerEnter(eng::Collider* c) override { note("Enter(" + c->gameObject()->name + ")"); }
    void OnTriggerExit(eng::Collider* c) override { note("Exit(" + c->gameObject()->name + ")"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override {
        note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void reflect(eng::FieldIO& io) override;
};

// Takes the log and clears it.
inline std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(Recorder::log());
    return out;
}

// A content folder in a temp directory, written file by file, and made the shared content while the
// fixture lives (Instantiate reads templates from there).
class TempContent {
public:
    TempContent() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("mc-engine-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::create_directories(dir_ / "templates");
        write("build.json", R"({"scenes": []})");
        eng::Content::setShared(std::make_unique<eng::Content>(dir_.string()));
    }
    ~TempContent() {
        eng::Content::setShared(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    void scene(const std::string& name, const std::string& text) { write("scenes/" + name + ".json", text); }
    void templ(const std::string& name, const std::string& text) {
        write("templates/" + name + ".json", text);
    }
    eng::Content& content() { return eng::Content::shared(); }
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }

private:
    std::filesystem::path dir_;
};

// A world stepped at a fixed frame time, rethrowing hook exceptions.
struct TestWorld {
    eng::World world;
    float dt;
    explicit TestWorld(float dt = 0.25f) : dt(dt) {
        world.rethrowExceptions = true;
        takeLog();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(dt);
    }
    eng::Object* make(const std::string& name, eng::Object* parent = nullptr) {
        return world.createObject(name, parent);
    }
    Recorder* rec(const std::string& name, eng::Object* parent = nullptr) {
        return make(name, parent)->AddComponent<Recorder>();
    }
    eng::BoxCollider* box(const std::string& name, eng::Vec3 at, bool trigger, eng::Vec3 size = {1, 1, 1}) {
        eng::Object* o = make(name);
        o->setLocalPosition(at);
        auto* c = o->AddComponent<eng::BoxCollider>();
        c->isTrigger = trigger;
        c->size = size;
        return c;
    }
};

}  // namespace enginetest
