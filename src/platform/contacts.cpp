/*
 * Moves rigid bodies and reports trigger contacts as they begin. Colliders and bodies register in
 * OnCreate and leave in their destructors, which marks the static data stale until the next search
 * rebuilds it. Each update moves the bodies first, then tests moving colliders against one another
 * and against a grid of static ones. The pairs found are compared with the sorted pairs of the
 * previous search, and the new ones go to OnTriggerEnter on both objects.
 */
#include "platform/contacts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/game_clock.h"
#include "platform/game_object.h"
#include "platform/runtime.h"

namespace telvanor {

namespace {

// The comparisons are strict, so boxes that share just a face overlap: a max of 2 against a min of
// 2 is no gap.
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
        // Clamping the center into the box gives the box's nearest point on this axis. For a box
        // from 0 to 1, a center at 3 and radius 2, that is 1, and 4 <= 4 still touches.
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
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    // Enabling changes no world matrix, so this is how FindContacts learns that it must search
    // again.
    Transform::NoteSwitch();
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == trigger_) {
        return;
    }
    trigger_ = trigger;
    if (Attached()) {
        // Static triggers are counted during a rebuild, so a changed flag has to force one.
        GetRuntime().Contacts().TriggerSwitched();
    }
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
    // The walk starts at the collider's own object, so the nearest body wins over one further up.
    for (const GameObject* o = &Object(); o != nullptr; o = o->Parent()) {
        if (auto* body = o->GetComponent<RigidBody>()) {
            return body;
        }
    }
    return nullptr;
}

bool Collider::Touches(const Collider& other) const {
    // A sphere knows how to test itself against a box, so the pair is handed over; the sphere sees
    // that this side is no sphere and does not hand it back.
    if (const SphereCollider* sphere = other.AsSphere()) {
        return sphere->Touches(*this);
    }
    return Overlap(WorldBounds(), other.WorldBounds());
}

Collider::Bounds BoxCollider::WorldBounds() const {
    const Transform& transform = GetTransform();
    const unsigned long long version = transform.WorldVersion();
    // Compared bit by bit: a NaN still matches its kept copy, and 0 against -0 merely costs a
    // recomputation.
    if (version == keptVersion_ && std::memcmp(&center, &keptCenter_, sizeof center) == 0 &&
        std::memcmp(&size, &keptSize_, sizeof size) == 0) {
        return kept_;
    }
    const glm::mat4& m = transform.LocalToWorld();
    // Each corner is m * (center + sign * size, 1), which glm works out as
    // (m[0] x + m[1] y) + (m[2] z + m[3]): the products and sums shared by corners are made
    // once, in the same order, so the corners come out bit for bit the same.
    glm::vec4 xs[2];
    glm::vec4 ys[2];
    glm::vec4 zs[2];
    for (int k = 0; k < 2; ++k) {
        // The two ends of each axis: center 1 and size 2 give 0 and 2.
        const float sign = k == 1 ? 0.5f : -0.5f;
        xs[k] = m[0] * (center.x + sign * size.x);
        ys[k] = m[1] * (center.y + sign * size.y);
        zs[k] = m[2] * (center.z + sign * size.z) + m[3] * 1.0f;
    }
    // Starts inside out, so the first corner sets both ends.
    Bounds b{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of the corner number pick the ends: corner 5 (binary 101) takes xs[1], ys[0]
        // and zs[1].
        const glm::vec3 p =
            glm::vec3((xs[corner & 1] + ys[(corner >> 1) & 1]) + zs[(corner >> 2) & 1]);
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    kept_ = b;
    keptVersion_ = version;
    keptCenter_ = center;
    keptSize_ = size;
    return b;
}

void SphereCollider::Keep() const {
    const Transform& transform = GetTransform();
    const unsigned long long version = transform.WorldVersion();
    if (version == keptVersion_ && std::memcmp(&center, &keptLocalCenter_, sizeof center) == 0 &&
        std::memcmp(&radius, &keptLocalRadius_, sizeof radius) == 0) {
        return;
    }
    const glm::mat4& m = transform.LocalToWorld();
    keptCenter_ = glm::vec3(m * glm::vec4(center, 1.0f));
    const float sx = glm::length(glm::vec3(m[0]));
    const float sy = glm::length(glm::vec3(m[1]));
    const float sz = glm::length(glm::vec3(m[2]));
    // The column lengths are the scales along the axes. Scales 1, 2 and 3 turn radius 0.5 into
    // 1.5.
    keptRadius_ = radius * std::max({sx, sy, sz});
    keptVersion_ = version;
    keptLocalCenter_ = center;
    keptLocalRadius_ = radius;
}

glm::vec3 SphereCollider::WorldCenter() const {
    Keep();
    return keptCenter_;
}

float SphereCollider::WorldRadius() const {
    Keep();
    return keptRadius_;
}

Collider::Bounds SphereCollider::WorldBounds() const {
    const glm::vec3 c = WorldCenter();
    const glm::vec3 r(WorldRadius());
    return {c - r, c + r};
}

bool SphereCollider::Touches(const Collider& other) const {
    if (const SphereCollider* sphere = other.AsSphere()) {
        const float reach = WorldRadius() + sphere->WorldRadius();
        const glm::vec3 d = WorldCenter() - sphere->WorldCenter();
        return glm::dot(d, d) <= reach * reach;
    }
    return BoundsTouchSphere(other.WorldBounds(), WorldCenter(), WorldRadius());
}

void ContactSystem::Add(Collider& collider) {
    colliders_.push_back(&collider);
    staticsStale_ = true;
}

void ContactSystem::Close() {
    closed_ = true;
    colliders_.clear();
    bodies_.clear();
    touching_.clear();
    staticsStale_ = true;
}

void ContactSystem::Remove(const Collider& collider) {
    if (closed_) {
        return;
    }
    std::erase(colliders_, &collider);
    // A pair left behind would hide the first contact of a new collider created at the same
    // address. Erasing keeps the rest sorted, as the binary search needs.
    std::erase_if(touching_, [&](const Pair& pair) {
        return pair.first == &collider || pair.second == &collider;
    });
    // The moving and static lists may still hold this pointer; the rebuild drops it before the
    // next search reads them.
    staticsStale_ = true;
}

void ContactSystem::AddBody(RigidBody& body) {
    bodies_.push_back(&body);
    // A new body can turn colliders on its object and below it from static into moving.
    staticsStale_ = true;
}

void ContactSystem::RemoveBody(const RigidBody& body) {
    if (closed_) {
        return;
    }
    std::erase(bodies_, &body);
    staticsStale_ = true;
}

void ContactSystem::Update() {
    MoveBodies();
    FindContacts();
}

void ContactSystem::MoveBodies() {
    const float dt = static_cast<float>(clock_->DeltaTime());
    // With no time passed the bodies stay put, but Update still looks for contacts.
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
            // Shifting by the axis number gives the X, Y and Z position flags in turn, so those
            // three bits must stay adjacent and in this order. The rotation flags are not read
            // here.
            if ((body->constraints & (RigidBody::FREEZE_POSITION_X << i)) == 0) {
                p[i] += body->velocity[i] * dt;
            }
        }
        t.SetPosition(p);
    }
}

namespace {

std::int64_t GridKey(int x, int y) {
    // y goes through an unsigned type so that a negative one fills the low half alone and does not
    // spill its sign into x: (1, -1) gives 0x1FFFFFFFF.
    return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
}

int GridIndex(float v, float cell) {
    // Rounds down rather than toward zero: -1 in cells of 4 belongs to cell -1, where a plain cast
    // would give 0.
    return static_cast<int>(std::floor(v / cell));
}

}  // namespace

bool ContactSystem::Live(const Collider& c) {
    return c.Enabled() && c.Object().ActiveInHierarchy();
}

void ContactSystem::RebuildStatics() {
    staticsStale_ = false;
    moving_.clear();
    statics_.clear();
    grid_.clear();
    staticTriggers_ = 0;
    for (Collider* c : colliders_) {
        if (c->Body() != nullptr) {
            moving_.push_back(c);
            continue;
        }
        staticTriggers_ += c->IsTrigger() ? 1 : 0;
        const auto index = static_cast<std::uint32_t>(statics_.size());
        // Disabled and inactive colliders are kept too; liveness is asked at test time, so
        // switching one needs no rebuild.
        statics_.push_back({c, c->WorldBounds()});
        const Collider::Bounds& b = statics_.back().bounds;
        // The collider is listed in each cell it spans: x from 3 to 9 covers columns 0, 1 and 2.
        // Depth is not part of the grid; TestPair compares z.
        for (int x = GridIndex(b.min.x, GRID_CELL); x <= GridIndex(b.max.x, GRID_CELL); ++x) {
            for (int y = GridIndex(b.min.y, GRID_CELL); y <= GridIndex(b.max.y, GRID_CELL); ++y) {
                grid_[GridKey(x, y)].push_back(index);
            }
        }
    }
    seenStamp_.assign(statics_.size(), 0);
}

void ContactSystem::TestPair(Collider& a, Collider& b, const Collider::Bounds& ab,
                             const Collider::Bounds& bb) {
    if (!a.IsTrigger() && !b.IsTrigger()) {
        return;
    }
    // The boxes reject cheaply before the exact test, which is still needed because the boxes of
    // two spheres can overlap at a corner while the spheres are apart.
    for (int i = 0; i < 3; ++i) {
        if (ab.max[i] < bb.min[i] || bb.max[i] < ab.min[i]) {
            return;
        }
    }
    if (!a.Touches(b)) {
        return;
    }
    // Ordered by address, so a pair has the same key whichever side comes first.
    const Pair key = std::minmax<const Collider*>(&a, &b);
    now_.push_back(key);
    // touching_ still holds the previous search's pairs here, since the swap comes after the
    // loops.
    if (!std::binary_search(touching_.begin(), touching_.end(), key)) {
        begun_.emplace_back(&a, &b);
    }
}

void ContactSystem::FindContacts() {
    if (staticsStale_) {
        RebuildStatics();
        // Forces a search: versions kept by index may now belong to other colliders.
        seenSwitches_ = ~0ull;
    }
    // The contacts depend on the moving colliders' world values, the static ones' kept bounds
    // and which colliders are live: when none of these changed they are as they were.
    bool moved = Transform::SwitchCount() != seenSwitches_;
    seenSwitches_ = Transform::SwitchCount();
    seenVersions_.resize(moving_.size(), 0);
    // Runs to the end even once a move is found, so that each kept version is current for the next
    // frame.
    for (std::size_t m = 0; m < moving_.size(); ++m) {
        const unsigned long long version = moving_[m]->GetTransform().WorldVersion();
        moved = moved || version != seenVersions_[m];
        seenVersions_[m] = version;
    }
    if (!moved) {
        return;
    }

    now_.clear();
    begun_.clear();
    for (std::size_t m = 0; m < moving_.size(); ++m) {
        Collider& a = *moving_[m];
        // Pairs of a collider that is not live drop out of now_, so one that returns while still
        // overlapping reports its contact again.
        if (!Live(a)) {
            continue;
        }
        const Collider::Bounds ab = a.WorldBounds();
        // Other moving colliders: each pair once.
        // A pair with no trigger never touches, so neither side's liveness or bounds is asked.
        for (std::size_t n = m + 1; n < moving_.size(); ++n) {
            Collider& b = *moving_[n];
            if ((a.IsTrigger() || b.IsTrigger()) && Live(b)) {
                TestPair(a, b, ab, b.WorldBounds());
            }
        }
        // Static neighbours from the grid cells the volume spans.
        if (!a.IsTrigger() && staticTriggers_ == 0) {
            continue;
        }
        // A fresh number outdates the earlier stamps without clearing them; a static collider
        // listed in several cells is then tested once per moving collider.
        ++query_;
        for (int x = GridIndex(ab.min.x, GRID_CELL); x <= GridIndex(ab.max.x, GRID_CELL); ++x) {
            for (int y = GridIndex(ab.min.y, GRID_CELL); y <= GridIndex(ab.max.y, GRID_CELL); ++y) {
                auto cell = grid_.find(GridKey(x, y));
                if (cell == grid_.end()) {
                    continue;
                }
                for (std::uint32_t index : cell->second) {
                    if (seenStamp_[index] == query_) {
                        continue;
                    }
                    seenStamp_[index] = query_;
                    StaticCollider& s = statics_[index];
                    if ((a.IsTrigger() || s.collider->IsTrigger()) && Live(*s.collider)) {
                        TestPair(a, *s.collider, ab, s.bounds);
                    }
                }
            }
        }
    }
    std::sort(now_.begin(), now_.end());
    now_.erase(std::unique(now_.begin(), now_.end()), now_.end());
    // Done before the hooks run, so a collider removed by a hook is erased from the current pairs.
    touching_.swap(now_);

    for (auto [a, b] : begun_) {
        // The hooks go to the collider's own object, even when its body sits on an ancestor.
        GameObject& objectA = a->Object();
        GameObject& objectB = b->Object();
        // Indexed, with the size read again each time, because a hook may add components to the
        // object.
        for (std::size_t i = 0; i < objectA.Components().size(); ++i) {
            objectA.Components()[i]->OnTriggerEnter(*b);
        }
        for (std::size_t i = 0; i < objectB.Components().size(); ++i) {
            objectB.Components()[i]->OnTriggerEnter(*a);
        }
    }
}

}  // namespace telvanor
