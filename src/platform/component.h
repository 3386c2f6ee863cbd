#pragma once

#include <memory>

#include "platform/sequence.h"

namespace telvanor {

class Collider;
class GameObject;
class Runtime;
class Scene;
class Transform;

// Behaviour attached to a GameObject. The runtime calls the hooks:
// - OnCreate when the component is added to its object (before any scene-start step);
// - OnSceneStart once, in the first frame in which its object is active, before any tick;
// - Tick once per frame while its object is active;
// - OnTriggerEnter when a collider of its object starts touching another;
// - OnPause when the app is paused (true) or resumed (false).
// A component owns the sequences it starts; they stop when it is destroyed.
class Component {
  public:
    Component() = default;
    Component(const Component&) : Component() {}  // copies get their own owner and sequences
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual void OnCreate() {}
    virtual void OnSceneStart() {}
    virtual void Tick() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnPause(bool /*paused*/) {}

    // A copy of this component for a copy of its object; nullptr for components that are
    // not copied (controllers).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    GameObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Runtime& GetRuntime() const;

    // Runs the sequence's first step now; later steps run in later frames. The sequence
    // belongs to this component.
    void StartSequence(Sequence sequence);
    // Stops every sequence this component started.
    void StopAllSequences();

    bool Started() const { return started_; }
    bool Attached() const { return object_ != nullptr; }

  private:
    friend class GameObject;
    friend class Runtime;
    friend class Scene;
    GameObject* object_ = nullptr;
    bool started_ = false;
    bool ticks_ = true;  // false when the class keeps the empty Tick: it is left out of the frame
};

// Base for plain data components that are copied along with their object (renderers,
// colliders, particles): Clone copies every field.
template <class Derived>
class CopyableComponent : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace telvanor
