/*
 * Owns the objects of the game and keeps the hierarchy, the name and tag indexes and the lifecycle
 * lists in step as objects come and go. objects_ holds the objects themselves, while parents,
 * roots and indexes hold raw pointers to them, so an object has to leave those before it is freed.
 * Create is the way in, also for each object CopyTree copies. Destroy merely queues an object with
 * a due time, and RemoveDestroyed later takes the due ones apart through Remove.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/runtime.h"

namespace telvanor {

namespace {

// Stops the sequences of the object's components while they are whole, so what a sequence
// undoes as it stops (its SequenceGuard) still finds its owner and the owner's objects.
void StopSequencesOf(SequenceScheduler& sequences, const GameObject& object) {
    for (const auto& component : object.Components()) {
        sequences.StopAllOf(component.get());
    }
}

}  // namespace

Scene::~Scene() {
    // Every sequence first, then the components, while every object still exists, so their
    // destructors can reach the runtime and nothing they use goes away before them.
    for (auto& [key, object] : objects_) {
        StopSequencesOf(runtime_->Sequences(), *object);
    }
    for (auto& [key, object] : objects_) {
        object->components_.clear();
    }
}

GameObject& Scene::Create(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *object;
    // The serial has to be set before the object enters the indexes, which sort by it. ref
    // outlives the move into objects_, because the pointer moves and not the object.
    ref.serial_ = nextSerial_++;
    objects_.emplace(&ref, std::move(object));
    IndexAdd(byName_, ref.name_, ref);
    IndexAdd(byTag_, ref.tag_, ref);
    ref.parent_ = parent;
    (parent != nullptr ? parent->children_ : roots_).push_back(&ref);
    return ref;
}

// Works top down: a copy joins its new parent before its components are attached and its children
// copied. Siblings keep their order, since Create appends.
GameObject& Scene::CopyTree(const GameObject& original, GameObject* parent) {
    GameObject& copy = Create(original.name_, parent);
    copy.SetTag(original.tag_);
    copy.activeSelf_ = original.activeSelf_;
    copy.activeKeptAt_ = ~0ull;  // switched without a switch count
    copy.transform_.SetLocalPosition(original.transform_.localPosition_);
    copy.transform_.SetLocalEulerAngles(original.transform_.LocalEulerAngles());  // a spin's now
    copy.transform_.SetLocalScale(original.transform_.localScale_);
    for (const auto& component : original.components_) {
        if (std::unique_ptr<Component> clone = component->Clone()) {
            copy.Attach(std::move(clone), component->ticks_);
        }
    }
    for (const GameObject* child : original.children_) {
        CopyTree(*child, &copy);
    }
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    return CopyTree(original, parent);
}

// A negative delay counts as 0. The same object may be queued more than once: Remove drops its
// other entries.
void Scene::Destroy(GameObject& object, double delay) {
    pendingDestroys_.push_back({&object, runtime_->Clock().Time() + std::max(delay, 0.0)});
}

// Binary search by serial: with serials 2, 5 and 9 under the key, an object with serial 7 goes in
// before 9.
void Scene::IndexAdd(Index& index, const std::string& key, GameObject& object) {
    std::vector<IndexEntry>& list = index[key].entries;
    // Keep creation order so lookups do not depend on renames.
    auto at = std::upper_bound(
        list.begin(), list.end(), object.serial_,
        [](unsigned long long serial, const IndexEntry& e) { return serial < e.serial; });
    list.insert(at, {object.serial_, &object});
}

void Scene::IndexRemove(Index& index, const std::string& key, const GameObject& object) {
    auto it = index.find(key);
    if (it == index.end()) {
        return;
    }
    IndexList& list = it->second;
    auto at = std::lower_bound(
        list.entries.begin(), list.entries.end(), object.serial_,
        [](const IndexEntry& e, unsigned long long serial) { return e.serial < serial; });
    if (at == list.entries.end() || at->object != &object) {
        return;
    }
    at->object = nullptr;
    ++list.gaps;
    if (list.gaps == list.entries.size()) {
        index.erase(it);
    } else if (list.gaps * 2 > list.entries.size()) {
        // Waiting until gaps make up more than half spreads the cost of this pass over many
        // removals. With 4 entries, the second gap gives 2 * 2 > 4, false; the third gives 3 * 2 >
        // 4, and one entry stays.
        std::erase_if(list.entries, [](const IndexEntry& e) { return e.object == nullptr; });
        list.gaps = 0;
    }
}

GameObject* Scene::FirstActive(const Index& index, std::string_view key) {
    auto it = index.find(key);
    if (it == index.end()) {
        return nullptr;
    }
    for (const IndexEntry& entry : it->second.entries) {
        if (entry.object != nullptr && entry.object->ActiveInHierarchy()) {
            return entry.object;
        }
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view name) const {
    return FirstActive(byName_, name);
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    return FirstActive(byTag_, tag);
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    auto it = byTag_.find(tag);
    if (it != byTag_.end()) {
        for (const IndexEntry& entry : it->second.entries) {
            if (entry.object != nullptr && entry.object->ActiveInHierarchy()) {
                found.push_back(entry.object);
            }
        }
    }
    return found;
}

namespace {

void CollectActive(const GameObject& object, std::vector<GameObject*>& out) {
    for (GameObject* child : object.Children()) {
        // ActiveSelf is enough, because the walk starts at a root found active in the hierarchy
        // and goes down through active children only. An inactive child hides its whole subtree.
        if (child->ActiveSelf()) {
            out.push_back(child);
            CollectActive(*child, out);
        }
    }
}

}  // namespace

void Scene::ActiveDescendants(const GameObject& root, std::vector<GameObject*>& out,
                              bool includeRoot) {
    if (!root.ActiveInHierarchy()) {
        return;
    }
    if (includeRoot) {
        out.push_back(const_cast<GameObject*>(&root));
    }
    CollectActive(root, out);
}

std::vector<GameObject*> Scene::ActiveDescendants(const GameObject& root, bool includeRoot) {
    std::vector<GameObject*> out;
    ActiveDescendants(root, out, includeRoot);
    return out;
}

void Scene::Register(Component& component, bool ticks) {
    pendingStarts_.push_back(&component);
    if (ticks) {
        tickList_.push_back(&component);
    }
}

void Scene::Unregister(const Component& component) {
    std::erase(tickList_, &component);
    std::erase(pendingStarts_, &component);
}

void Scene::TakePendingStarts(std::vector<Component*>& ready) {
    ready.clear();
    // Compacts in place, as kept never passes the read position. If A and C are active and B and D
    // are not, A, B, C, D leaves A, C in ready and B, D waiting.
    std::size_t kept = 0;
    for (Component* c : pendingStarts_) {
        if (c->Object().ActiveInHierarchy()) {
            ready.push_back(c);
        } else {
            pendingStarts_[kept++] = c;
        }
    }
    pendingStarts_.resize(kept);
}

void Scene::RemoveDestroyed(double now) {
    if (pendingDestroys_.empty()) {
        return;
    }
    // Due objects are collected first because Remove itself erases from pendingDestroys_, which
    // must not happen while erase_if walks it.
    std::vector<GameObject*> due;
    std::erase_if(pendingDestroys_, [&](const PendingDestroy& p) {
        if (p.due <= now + TIME_EPSILON) {
            due.push_back(p.object);
            return true;
        }
        return false;
    });
    for (GameObject* object : due) {
        // An earlier Remove in this loop may have taken this object as a descendant. Its pointer
        // then dangles and serves only as a key.
        if (objects_.contains(object)) {
            Remove(*object);
        }
    }
}

void Scene::Remove(GameObject& object) {
    object.destroyed_ = true;
    // The parent's sequences before its children go.
    StopSequencesOf(runtime_->Sequences(), object);
    // The child's own Remove takes it out of children_, which is what ends this loop.
    while (!object.children_.empty()) {
        Remove(*object.children_.back());
    }
    // A later pending destroy of this object must not find it again.
    std::erase_if(pendingDestroys_, [&](const PendingDestroy& p) { return p.object == &object; });
    // The tick and start lists hold raw pointers, so the components leave them before clear()
    // destroys them.
    for (const auto& c : object.components_) {
        Unregister(*c);
    }
    runtime_->ForgetObject(object);
    object.components_.clear();
    std::erase(object.parent_ != nullptr ? object.parent_->children_ : roots_, &object);
    IndexRemove(byName_, object.name_, object);
    IndexRemove(byTag_, object.tag_, object);
    // Frees the object, so it comes last: the index removals above still read its name, tag and
    // serial.
    objects_.erase(&object);
}

}  // namespace telvanor
