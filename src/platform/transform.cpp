/*
 * Computes a transform's matrices on demand and keeps them until something changes. Reads climb
 * the parent chain through LocalToWorld, while changes travel down the children through
 * DropWorldMatrix. If a tween system spins the transform, the angles are fetched from it before
 * they are used.
 */
#include "platform/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/game_object.h"
#include "platform/tween.h"

namespace telvanor {

glm::mat4 EulerRotation(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The angles go in the order of the function's name, y first.
    return glm::eulerAngleYXZ(r.y, r.x, r.z);
}

void Transform::DropWorldMatrix() {
    // Stopping here relies on LocalToWorld, which brings the parent's matrix up to date before it
    // raises its own flag.
    if (!worldMatrixValid_) {
        return;  // nothing below is kept either
    }
    worldMatrixValid_ = false;
    for (GameObject* child : owner_->Children()) {
        child->GetTransform().DropWorldMatrix();
    }
}

void Transform::LocalChanged() {
    localMatrixValid_ = false;
    DropWorldMatrix();
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    localPosition_ = position;
    LocalChanged();
}

void Transform::SettleSpin() const {
    spinner_->Settle(*this);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localEuler_ = degrees;
    // Otherwise a spin not yet settled since the last Update would overwrite the new angles at the
    // next read.
    if (spinner_ != nullptr) {
        spinner_->MarkSettled(*this);
    }
    LocalChanged();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    localScale_ = scale;
    LocalChanged();
}

const glm::mat4& Transform::LocalMatrix() const {
    if (!localMatrixValid_) {
        if (spinner_ != nullptr) {
            // Settling comes first because localEuler_ goes into the matrix; the note makes the
            // next Update drop that matrix.
            SettleSpin();
            spinner_->NoteMatrixKept(*this);
        }
        glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
        m *= EulerRotation(localEuler_);
        localMatrix_ = glm::scale(m, localScale_);
        localMatrixValid_ = true;
    }
    return localMatrix_;
}

const glm::mat4& Transform::LocalToWorld() const {
    if (!worldMatrixValid_) {
        const GameObject* parent = owner_->Parent();
        worldMatrix_ = parent == nullptr ? LocalMatrix()
                                         : parent->GetTransform().LocalToWorld() * LocalMatrix();
        worldMatrixValid_ = true;
        // The counter is shared by all transforms, so two computations never get the same number.
        worldVersion_ = ++worldComputations_;
    }
    return worldMatrix_;
}

glm::mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

glm::vec3 Transform::Position() const {
    const GameObject* parent = owner_->Parent();
    if (parent == nullptr) {
        return localPosition_;
    }
    // The object's own matrix is not needed: under an unturned parent at x 10 with scale 2, local
    // x 1 gives 12.
    return parent->GetTransform().TransformPoint(localPosition_);
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    const GameObject* parent = owner_->Parent();
    if (parent == nullptr) {
        SetLocalPosition(worldPosition);
        return;
    }
    const glm::vec4 local = parent->GetTransform().WorldToLocal() * glm::vec4(worldPosition, 1.0f);
    SetLocalPosition(glm::vec3(local));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

}  // namespace telvanor
