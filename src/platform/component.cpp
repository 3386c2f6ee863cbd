/*
 * Reaches the scene and the runtime through the owning object, so the functions below need an
 * attached component; only the destructor checks for one.
 */
#include "platform/component.h"

#include "platform/game_object.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace telvanor {

Component::~Component() {
    // Without an object there is no way to the runtime.
    if (object_ != nullptr) {
        GetRuntime().Sequences().StopAllOf(this);
    }
}

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}
Scene& Component::GetScene() const {
    return object_->GetScene();
}
Runtime& Component::GetRuntime() const {
    return object_->GetScene().GetRuntime();
}

void Component::StartSequence(Sequence sequence) {
    GetRuntime().Sequences().Start(std::move(sequence), this);
}

void Component::StopAllSequences() {
    GetRuntime().Sequences().StopAllOf(this);
}

}  // namespace telvanor
