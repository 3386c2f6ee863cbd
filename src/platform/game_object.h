#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/transform.h"

namespace telvanor {

class Component;
class Scene;

// One object of the scene: a name, a tag, an active switch, a place in the hierarchy
// (children in order), a transform, and the components that give it behaviour. Objects are
// created and owned by their Scene; the name and tag go through the scene's indexes, so
// always change them through SetName and SetTag.
class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);

    // The object's own switch.
    bool ActiveSelf() const { return activeSelf_; }
    // Whether the object and all its parents are switched on: only such objects are found,
    // walked, ticked and drawn. Kept until the next switch or change of parent anywhere in
    // the scene (Transform::SwitchCount).
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    GameObject* Parent() const { return parent_; }
    const std::vector<GameObject*>& Children() const { return children_; }
    // Moves the object under a new parent (nullptr: the scene root), keeping its local
    // values, as the last child.
    void SetParent(GameObject* parent);
    bool IsDescendantOf(const GameObject& ancestor) const;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    Scene& GetScene() const { return *scene_; }

    // Adds a component; its creation step runs before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), OverridesTick<T>());
        return ref;
    }

    // The first component of type T (or derived from it), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get())) {
                return found;
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Whether the object is being removed from the scene (at the end of the frame in which its
    // Scene::Destroy delay ran out); a pending destroy does not count.
    bool IsDestroyed() const { return destroyed_; }

  private:
    friend class Scene;
    friend class TweenSystem;
    GameObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component, bool ticks);
    // Whether T has a Tick of its own; components that keep the empty one cost nothing per frame.
    template <class T>
    static constexpr bool OverridesTick() {
        return !std::is_same_v<decltype(&T::Tick), void (Component::*)()>;
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroyed_ = false;
    mutable bool activeKept_ = false;
    mutable unsigned long long activeKeptAt_ = ~0ull;  // the switch count it was kept at
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    unsigned long long serial_ = 0;  // creation order, for stable lookups
    // Where the object's running tweens are in its runtime's TweenSystem; the list keeps its
    // memory, so tweening the object again allocates nothing.
    std::vector<std::uint32_t> tweenPlaces_;
};

}  // namespace telvanor
