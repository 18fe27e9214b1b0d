/*
 * Throws a coin, holds it above the ground and ends it at the player's touch. Start prepares the
 * trigger, the push and the ground mask; Update then uses that mask each frame to look for ground
 * and pin the coin there.
 */
#include "game/money/MoneyDrop.h"

#include "engine/Content.h"
#include "game/money/MoneyCollectPlaces.h"

namespace mc {

ENG_REGISTER_COMPONENT(MoneyDrop);

void MoneyDrop::Start() {
    eng::Object* self = gameObject();
    self->tag = "MoneyDrop";
    self->AddComponent<eng::BoxCollider>()->isTrigger = true;
    rb.reset(self->GetComponent<eng::RigidBody>());
    auto& random = world()->random();
    float yaw = random.Range(YdegreeMin, YdegreeMax);
    // Turned before the push, because the force is built from the object's own forward direction.
    self->setRotation(eng::angleAxis(yaw * 3.14159265f / 180.0f, eng::kUp));
    // A throwSpeedForward of 100 gives a push between 50 and 150.
    float forward = random.Range(0.5f * throwSpeedForward, 1.5f * throwSpeedForward);
    float up = random.Range(0.5f * throwSpeedUp, 1.5f * throwSpeedUp);
    if (eng::RigidBody* body = rb.get())
        body->AddForce(self->forward() * forward + self->up() * up, eng::ForceMode::Force);
    int ground = eng::Content::NameToLayer("Ground");
    // Turns a layer index into its bit, so layer 8 becomes 256; an unknown layer leaves an empty
    // mask.
    groundMask.value = ground < 0 ? 0 : (1u << ground);
}

void MoneyDrop::Update() {
    eng::Object* self = gameObject();
    // Starting one unit above the coin finds ground it has sunk into; the length of 1.2 reaches
    // 0.2 below it, the same as kHover.
    grounded_ = world()->Raycast(self->position() + eng::Vec3(0, 1, 0), eng::Vec3(0, -1, 0), hit, 1.2f,
                                 groundMask.value);
    if (grounded_) {
        self->setPosition(hit.point + eng::Vec3(0, kHover, 0));
        if (eng::RigidBody* body = rb.get()) {
            // Without both changes the body would go on falling between updates.
            body->velocity = eng::Vec3(0);
            body->useGravity = false;
        }
    }
    float turn = kSpinDegreesPerSecond * eng::Time::deltaTime() * 3.14159265f / 180.0f;
    self->setLocalRotation(self->localRotation() * eng::angleAxis(turn, eng::kUp));
}

void MoneyDrop::OnTriggerEnter(eng::Collider* other) {
    // Touched twice in one frame, it is still one coin.
    if (other->gameObject()->tag != "Player" || gameObject()->destroyed()) return;
    MoneyCollectPlaces::createMoneyImage(*world(), gameObject()->position());
    world()->Destroy(gameObject());
}

void MoneyDrop::reflect(eng::FieldIO& io) {
    io("throwSpeedForward", throwSpeedForward)("throwSpeedUp", throwSpeedUp);
    io("YdegreeMin", YdegreeMin, {-36000, 36000})("YdegreeMax", YdegreeMax, {-36000, 36000});
    if (!io.reading()) io("rb", rb)("groundMask", groundMask)("grounded", grounded_);
}

}  // namespace mc
