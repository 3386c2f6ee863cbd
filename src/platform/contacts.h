#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace telvanor {

class GameClock;
class RigidBody;
class SphereCollider;

// A collision volume on an object. Contacts are found between a collider that belongs to
// a rigid body (on its own object or an ancestor) and any other collider, when at least
// one of the two is a trigger; both sides hear OnTriggerEnter when they begin to touch.
class Collider : public Component {
  public:
    glm::vec3 center{0.0f};  // in the object's own space

    void OnCreate() override;
    ~Collider() override;

    // The world-space box that holds the volume.
    struct Bounds {
        glm::vec3 min;
        glm::vec3 max;
    };
    virtual Bounds WorldBounds() const = 0;
    // Whether this volume and `other` overlap (touching counts).
    virtual bool Touches(const Collider& other) const;
    // This collider as a sphere, or nothing: what a cast would give, without the cast.
    virtual const SphereCollider* AsSphere() const { return nullptr; }

    // The rigid body this collider moves with, if any.
    RigidBody* Body() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Whether the collider is a trigger: contacts are found only where one side is.
    bool IsTrigger() const { return trigger_; }
    void SetTrigger(bool trigger);

  protected:
    Collider() = default;
    Collider(const Collider& other) = default;

  private:
    bool enabled_ = true;
    bool trigger_ = false;
};

// A box of `size` around `center`, turned and scaled with its object (held as the
// world-aligned box around it).
class BoxCollider final : public Collider {
  public:
    glm::vec3 size{1.0f};

    // Kept until the world matrix, the center or the size changes.
    Bounds WorldBounds() const override;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<BoxCollider>(*this);
    }

  private:
    mutable Bounds kept_{};
    mutable unsigned long long keptVersion_ = 0;  // 0: nothing kept
    mutable glm::vec3 keptCenter_{0.0f};
    mutable glm::vec3 keptSize_{0.0f};
};

// A ball of `radius` around `center`, scaled by the largest scale of its object.
class SphereCollider final : public Collider {
  public:
    float radius = 0.5f;

    // Kept, like a box's bounds, until the world matrix, the center or the radius changes.
    glm::vec3 WorldCenter() const;
    float WorldRadius() const;
    Bounds WorldBounds() const override;
    bool Touches(const Collider& other) const override;
    const SphereCollider* AsSphere() const override { return this; }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<SphereCollider>(*this);
    }

  private:
    // Works out the world center and radius again if what they depend on changed.
    void Keep() const;

    mutable glm::vec3 keptCenter_{0.0f};
    mutable float keptRadius_ = 0.0f;
    mutable unsigned long long keptVersion_ = 0;  // 0: nothing kept
    mutable glm::vec3 keptLocalCenter_{0.0f};
    mutable float keptLocalRadius_ = 0.0f;
};

// A physics body: its velocity moves the object each frame along the axes its
// constraints leave free.
class RigidBody final : public CopyableComponent<RigidBody> {
  public:
    enum Constraint : unsigned {
        NONE = 0,
        FREEZE_POSITION_X = 1u << 0,
        FREEZE_POSITION_Y = 1u << 1,
        FREEZE_POSITION_Z = 1u << 2,
        FREEZE_ROTATION_X = 1u << 3,
        FREEZE_ROTATION_Y = 1u << 4,
        FREEZE_ROTATION_Z = 1u << 5,
        FREEZE_POSITION = FREEZE_POSITION_X | FREEZE_POSITION_Y | FREEZE_POSITION_Z,
        FREEZE_ROTATION = FREEZE_ROTATION_X | FREEZE_ROTATION_Y | FREEZE_ROTATION_Z,
        FREEZE_ALL = FREEZE_POSITION | FREEZE_ROTATION,
    };
    unsigned constraints = NONE;
    glm::vec3 velocity{0.0f};

    void OnCreate() override;
    ~RigidBody() override;
};

// Finds the trigger contacts that begin in each frame. Colliders without a rigid body are
// static: their world volumes are computed once (again only when colliders come or go) and
// kept in a grid, so that a moving collider is tested against its neighbours only. A static
// collider must therefore not move; give anything that moves a rigid body.
class ContactSystem {
  public:
    explicit ContactSystem(const GameClock& clock) : clock_(&clock) {}

    void Add(Collider& collider);
    void Remove(const Collider& collider);
    void AddBody(RigidBody& body);
    void RemoveBody(const RigidBody& body);
    // Forgets every collider and body at once and ignores the removals that follow: for the
    // runtime's teardown, where each of thousands of colliders leaving one by one would cost
    // a search of the list each.
    void Close();
    // Moves bodies by their velocity, then reports contacts begun since the last call.
    void Update();

    std::size_t ColliderCount() const { return colliders_.size(); }
    // A collider became a trigger or stopped being one.
    void TriggerSwitched() { staticsStale_ = true; }

  private:
    void MoveBodies();
    void FindContacts();
    void RebuildStatics();
    void TestPair(Collider& a, Collider& b, const Collider::Bounds& aBounds,
                  const Collider::Bounds& bBounds);
    static bool Live(const Collider& c);

    using Pair = std::pair<const Collider*, const Collider*>;
    struct StaticCollider {
        Collider* collider;
        Collider::Bounds bounds;
    };
    static constexpr float GRID_CELL = 4.0f;  // world units, in x and y

    const GameClock* clock_;
    bool closed_ = false;
    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    bool staticsStale_ = true;
    std::vector<Collider*> moving_;
    std::vector<StaticCollider> statics_;
    // How many static colliders are triggers: with none, a moving collider that is no trigger
    // has no static neighbour to test.
    std::size_t staticTriggers_ = 0;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> grid_;
    std::vector<std::uint32_t> seenStamp_;  // per static collider: the query that last saw it
    std::uint32_t query_ = 0;
    // Sorted and without repeats; vectors, so that a frame reuses their memory.
    std::vector<Pair> touching_;
    std::vector<Pair> now_;
    unsigned long long seenSwitches_ = ~0ull;
    std::vector<unsigned long long> seenVersions_;  // by moving collider: its world matrix's
    std::vector<std::pair<Collider*, Collider*>> begun_;
};

}  // namespace telvanor
