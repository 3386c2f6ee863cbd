#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace telvanor {

class GameObject;
class TweenSystem;

// Where an object stands: position, rotation and scale relative to its parent, and the
// world values derived from the parent chain.
//
// Axes: x to the right, y up, z away from the viewer (into the facade). Rotations are Euler
// angles in degrees, applied to a point in the order z, then x, then y (the matrix is
// Ry * Rx * Rz), so that a turn about y swings the object round the vertical axis whatever
// its tilt. World values are computed from the parents when asked for, so a parent moved by a
// tween moves its children in the same frame. Each transform keeps its local matrix until one
// of its own values changes, and its world matrix until its own values or an ancestor's change
// (or it moves to another parent), so the many lookups between two changes cost one
// computation and a change costs nothing where nobody looks.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::vec3& LocalEulerAngles() const {
        if (spinner_ != nullptr) {
            SettleSpin();
        }
        return localEuler_;
    }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetLocalScale(const glm::vec3& scale);

    glm::vec3 Position() const;  // world position
    void SetPosition(const glm::vec3& worldPosition);

    // Parent space to this object's space and back, as matrices.
    // Both are the kept matrices: a reference stays good until the transform next changes.
    const glm::mat4& LocalMatrix() const;
    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;

    // A point given in this object's space, in world space.
    glm::vec3 TransformPoint(const glm::vec3& local) const;

    // Which computation of the world matrix LocalToWorld returns now: the same number for as
    // long as the matrix is kept, so a system that depends on an object's world values
    // (contacts) can tell that they have not changed.
    unsigned long long WorldVersion() const {
        if (!worldMatrixValid_) {
            LocalToWorld();
        }
        return worldVersion_;
    }

    // Counts every active switch, collider switch and change of parent, so systems that
    // depend on them (contacts) can skip a frame in which nothing changed.
    static unsigned long long SwitchCount() { return switchCount_; }
    static void NoteSwitch() { ++switchCount_; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class TweenSystem;

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    // Worked out on reading while a spin turns the transform (TweenSystem::Spin); its tween
    // system then drops the matrices at every Update, so a kept matrix is never stale.
    mutable glm::vec3 localEuler_{0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 localMatrix_{1.0f};
    mutable bool localMatrixValid_ = false;
    mutable glm::mat4 worldMatrix_{1.0f};
    // Whether worldMatrix_ is up to date. Only a kept matrix's ancestors are all kept, so a
    // transform whose matrix is not kept has none kept below it either, and dropping a subtree's
    // matrices stops at the first that is already dropped.
    mutable bool worldMatrixValid_ = false;
    mutable unsigned long long worldVersion_ = 0;
    TweenSystem* spinner_ = nullptr;  // the tween system spinning this transform, if any
    std::uint32_t spinPlace_ = 0;     // and where the spin is in its list

    void SettleSpin() const;

    // Drops the world matrices of this transform and everything below it.
    void DropWorldMatrix();
    void LocalChanged();

    static inline unsigned long long switchCount_ = 0;
    static inline unsigned long long worldComputations_ = 0;
};

// The rotation matrix of Euler angles in degrees, in the convention above.
glm::mat4 EulerRotation(const glm::vec3& degrees);

}  // namespace telvanor
