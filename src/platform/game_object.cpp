/*
 * Keeps an object's name, tag, parent and components in step with the scene that indexes and
 * registers them. Changes of switch or parent raise a shared count in Transform, which tells
 * ActiveInHierarchy when its kept answer is stale.
 */
#include "platform/game_object.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/scene.h"

namespace telvanor {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

// Defined here, where Component is a complete type, as destroying the unique_ptrs in components_
// requires.
GameObject::~GameObject() = default;

void GameObject::SetName(std::string name) {
    // The index entry is removed under the old name, so this must come before name_ changes.
    Scene::IndexRemove(scene_->byName_, name_, *this);
    name_ = std::move(name);
    Scene::IndexAdd(scene_->byName_, name_, *this);
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) {
        return;
    }
    Scene::IndexRemove(scene_->byTag_, tag_, *this);
    tag_ = std::move(tag);
    Scene::IndexAdd(scene_->byTag_, tag_, *this);
}

bool GameObject::ActiveInHierarchy() const {
    // An unchanged count means the kept answer still holds; otherwise the walk stops at the first
    // object switched off.
    const unsigned long long switches = Transform::SwitchCount();
    if (activeKeptAt_ == switches) {
        return activeKept_;
    }
    bool active = true;
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_) {
            active = false;
            break;
        }
    }
    activeKept_ = active;
    activeKeptAt_ = switches;
    return active;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) {
        return;  // many controllers keep an object on or off every frame: nothing switched
    }
    activeSelf_ = active;
    Transform::NoteSwitch();
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o != nullptr; o = o->parent_) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

void GameObject::SetParent(GameObject* parent) {
    // Moving an object under itself or its own descendant would make a loop, and the walks up
    // parent_ would never end.
    if (parent == parent_ || parent == this ||
        (parent != nullptr && parent->IsDescendantOf(*this))) {
        return;
    }
    std::vector<GameObject*>& from = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    std::erase(from, this);
    parent_ = parent;
    std::vector<GameObject*>& to = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    to.push_back(this);
    transform_.DropWorldMatrix();  // its world values, and its children's, are the new parent's
    Transform::NoteSwitch();
}

void GameObject::Attach(std::unique_ptr<Component> component, bool ticks) {
    Component& c = *component;
    c.object_ = this;
    c.ticks_ = ticks;
    components_.push_back(std::move(component));
    // The component has its object and is in the list and the scene before OnCreate, which may use
    // them.
    scene_->Register(c, c.ticks_);
    c.OnCreate();
}

}  // namespace telvanor
