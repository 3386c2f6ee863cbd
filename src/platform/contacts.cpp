#include "platform/contacts.h"

#include <algorithm>
#include <cmath>

#include "platform/game_clock.h"
#include "platform/game_object.h"
#include "platform/runtime.h"

namespace telvanor {

namespace {

bool Overlap(const Collider::Bounds& a, const Collider::Bounds& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) {
            return false;
        }
    }
    return true;
}

bool BoundsTouchSphere(const Collider::Bounds& box, glm::vec3 center, float radius) {
    float distance2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float nearest = std::clamp(center[i], box.min[i], box.max[i]);
        distance2 += (center[i] - nearest) * (center[i] - nearest);
    }
    return distance2 <= radius * radius;
}

}  // namespace

void Collider::OnCreate() {
    GetRuntime().Contacts().Add(*this);
}

Collider::~Collider() {
    if (Attached()) {
        GetRuntime().Contacts().Remove(*this);
    }
}

void Collider::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Transform::NoteChange();
}

void RigidBody::OnCreate() {
    GetRuntime().Contacts().AddBody(*this);
}

RigidBody::~RigidBody() {
    if (Attached()) {
        GetRuntime().Contacts().RemoveBody(*this);
    }
}

RigidBody* Collider::Body() const {
    for (const GameObject* o = &Object(); o != nullptr; o = o->Parent()) {
        if (auto* body = o->GetComponent<RigidBody>()) {
            return body;
        }
    }
    return nullptr;
}

bool Collider::Touches(const Collider& other) const {
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&other)) {
        return sphere->Touches(*this);
    }
    return Overlap(WorldBounds(), other.WorldBounds());
}

Collider::Bounds BoxCollider::WorldBounds() const {
    const glm::mat4 m = GetTransform().LocalToWorld();
    Bounds b{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                             (corner & 4) ? 0.5f : -0.5f);
        const glm::vec3 p = glm::vec3(m * glm::vec4(center + sign * size, 1.0f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

glm::vec3 SphereCollider::WorldCenter() const {
    return GetTransform().TransformPoint(center);
}

float SphereCollider::WorldRadius() const {
    const glm::mat4 m = GetTransform().LocalToWorld();
    const float sx = glm::length(glm::vec3(m[0]));
    const float sy = glm::length(glm::vec3(m[1]));
    const float sz = glm::length(glm::vec3(m[2]));
    return radius * std::max({sx, sy, sz});
}

Collider::Bounds SphereCollider::WorldBounds() const {
    const glm::vec3 c = WorldCenter();
    const glm::vec3 r(WorldRadius());
    return {c - r, c + r};
}

bool SphereCollider::Touches(const Collider& other) const {
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&other)) {
        const float reach = WorldRadius() + sphere->WorldRadius();
        const glm::vec3 d = WorldCenter() - sphere->WorldCenter();
        return glm::dot(d, d) <= reach * reach;
    }
    return BoundsTouchSphere(other.WorldBounds(), WorldCenter(), WorldRadius());
}

void ContactSystem::Add(Collider& collider) {
    colliders_.push_back(&collider);
    seenChanges_ = ~0ull;
}

void ContactSystem::Remove(const Collider& collider) {
    std::erase(colliders_, &collider);
    std::erase_if(touching_, [&](const auto& pair) {
        return pair.first == &collider || pair.second == &collider;
    });
    seenChanges_ = ~0ull;
}

void ContactSystem::AddBody(RigidBody& body) {
    bodies_.push_back(&body);
}

void ContactSystem::RemoveBody(const RigidBody& body) {
    std::erase(bodies_, &body);
}

void ContactSystem::Update() {
    MoveBodies();
    FindContacts();
}

void ContactSystem::MoveBodies() {
    const float dt = static_cast<float>(clock_->DeltaTime());
    if (dt <= 0.0f) {
        return;
    }
    for (RigidBody* body : bodies_) {
        if (body->velocity == glm::vec3(0.0f) || !body->Object().ActiveInHierarchy()) {
            continue;
        }
        Transform& t = body->GetTransform();
        glm::vec3 p = t.Position();
        for (int i = 0; i < 3; ++i) {
            if ((body->constraints & (RigidBody::FREEZE_POSITION_X << i)) == 0) {
                p[i] += body->velocity[i] * dt;
            }
        }
        t.SetPosition(p);
    }
}

void ContactSystem::FindContacts() {
    if (Transform::ChangeCount() == seenChanges_) {
        return;  // nothing moved, switched or came or went: the contacts are as they were
    }
    seenChanges_ = Transform::ChangeCount();

    live_.clear();
    moving_.clear();
    for (Collider* c : colliders_) {
        if (c->Enabled() && c->Object().ActiveInHierarchy()) {
            live_.push_back(c);
            if (c->Body() != nullptr) {
                moving_.push_back(c);
            }
        }
    }

    std::set<std::pair<const Collider*, const Collider*>> now;
    begun_.clear();
    for (Collider* a : moving_) {
        const Collider::Bounds ab = a->WorldBounds();
        for (Collider* b : live_) {
            if (a == b || (!a->isTrigger && !b->isTrigger)) {
                continue;
            }
            // A pair of two moving colliders is seen from both sides; keep one.
            if (b->Body() != nullptr && b < a) {
                continue;
            }
            const Collider::Bounds bb = b->WorldBounds();
            bool apart = false;
            for (int i = 0; i < 3 && !apart; ++i) {
                apart = ab.max[i] < bb.min[i] || bb.max[i] < ab.min[i];
            }
            if (apart || !a->Touches(*b)) {
                continue;
            }
            const auto key = std::minmax<const Collider*>(a, b);
            now.insert(key);
            if (!touching_.contains(key)) {
                begun_.emplace_back(a, b);
            }
        }
    }
    touching_.swap(now);

    for (auto [a, b] : begun_) {
        // Handlers may switch things off; report only while both sides still exist.
        if (!touching_.contains(std::minmax<const Collider*>(a, b))) {
            continue;
        }
        GameObject& objectA = a->Object();
        GameObject& objectB = b->Object();
        for (std::size_t i = 0; i < objectA.Components().size(); ++i) {
            objectA.Components()[i]->OnTriggerEnter(*b);
        }
        for (std::size_t i = 0; i < objectB.Components().size(); ++i) {
            objectB.Components()[i]->OnTriggerEnter(*a);
        }
    }
}

}  // namespace telvanor
