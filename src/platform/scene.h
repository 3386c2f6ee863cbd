#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/game_object.h"

namespace telvanor {

class Component;
class Runtime;

// Every object of the game in one hierarchy, with the lookups the game uses: by exact name
// and by tag (active objects only, through indexes rather than a scan), and walks over an
// object's active descendants (depth first, parents before children, children in order).
// The scene also keeps the lists the runtime works through each frame: components waiting
// for their scene-start step and components that tick.
class Scene {
  public:
    explicit Scene(Runtime& runtime) : runtime_(&runtime) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // A new active object at the end of the parent's children (nullptr: a root).
    GameObject& Create(std::string name, GameObject* parent = nullptr);
    // A copy of an object and its descendants: names, tags, switches, local transforms and
    // the components that copy themselves (see Component::Clone).
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Removes the object and its descendants at the end of the frame in which `delay`
    // seconds have passed (0: the end of this frame).
    void Destroy(GameObject& object, double delay = 0.0);

    // The active object with exactly this name (the earliest created if several), or nullptr.
    GameObject* Find(std::string_view name) const;
    // The active object with exactly this tag (the earliest created if several), or nullptr.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;

    // Appends the active descendants of `root` to `out`, depth first, parents before
    // children; `root` itself first when includeRoot is set and it is active.
    static void ActiveDescendants(const GameObject& root, std::vector<GameObject*>& out,
                                  bool includeRoot = false);
    static std::vector<GameObject*> ActiveDescendants(const GameObject& root,
                                                      bool includeRoot = false);

    const std::vector<GameObject*>& Roots() const { return roots_; }
    std::size_t ObjectCount() const { return objects_.size(); }

    Runtime& GetRuntime() const { return *runtime_; }

    // The runtime's side: lifecycle lists and removal of destroyed objects.
    std::vector<Component*>& TickList() { return tickList_; }
    // Moves the waiting components whose objects are active now into `ready` (cleared first),
    // in the order they were added; reuses both lists' memory.
    void TakePendingStarts(std::vector<Component*>& ready);
    void RemoveDestroyed(double now);
    // Every component of every active object, in hierarchy order.
    void ForEachActiveComponent(const auto& visit) const {
        std::vector<GameObject*> objects;
        for (GameObject* root : roots_) {
            ActiveDescendants(*root, objects, true);
        }
        for (GameObject* object : objects) {
            for (const auto& c : object->Components()) {
                visit(*c);
            }
        }
    }

  private:
    friend class GameObject;
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // The objects under one key in creation order. A removed object leaves a gap (its serial
    // without the object), so that removal is a binary search; the gaps go once they are half.
    struct IndexEntry {
        unsigned long long serial;
        GameObject* object;  // nullptr: removed
    };
    struct IndexList {
        std::vector<IndexEntry> entries;
        std::size_t gaps = 0;
    };
    using Index = std::unordered_map<std::string, IndexList, StringHash, std::equal_to<>>;
    struct PendingDestroy {
        GameObject* object;
        double due;
    };

    static void IndexAdd(Index& index, const std::string& key, GameObject& object);
    static void IndexRemove(Index& index, const std::string& key, const GameObject& object);
    static GameObject* FirstActive(const Index& index, std::string_view key);
    void Register(Component& component, bool ticks);
    void Unregister(const Component& component);
    void Remove(GameObject& object);
    GameObject& CopyTree(const GameObject& original, GameObject* parent);

    Runtime* runtime_;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    Index byName_;
    Index byTag_;
    std::vector<Component*> tickList_;
    std::vector<Component*> pendingStarts_;
    std::vector<PendingDestroy> pendingDestroys_;
    unsigned long long nextSerial_ = 1;
};

}  // namespace telvanor
