#include "platform/sequence.h"

#include <algorithm>

#include "platform/game_clock.h"

namespace telvanor {

void Wait::await_suspend(Sequence::Handle handle) const {
    handle.promise().scheduler->Suspend(handle, seconds);
}

SequenceScheduler::~SequenceScheduler() {
    for (Entry& entry : waiting_) {
        entry.handle.destroy();
    }
}

void SequenceScheduler::Start(Sequence sequence, const Component* owner) {
    Sequence::Handle handle = sequence.Release();
    if (!handle) {
        return;
    }
    handle.promise().scheduler = this;
    Resume(handle, owner);
}

void SequenceScheduler::Resume(Sequence::Handle handle, const Component* owner) {
    current_.push_back({handle, owner, false});
    handle.resume();
    const Current finished = current_.back();
    current_.pop_back();

    if (handle.done()) {
        std::exception_ptr error = handle.promise().error;
        handle.destroy();
        if (error) {
            std::rethrow_exception(error);
        }
        return;
    }
    if (finished.stopped) {
        // Suspend left it in waiting_; the owner asked for it to end.
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const Entry& e) { return e.handle == handle; });
        if (it != waiting_.end()) {
            waiting_.erase(it);
        }
        handle.destroy();
    }
}

void SequenceScheduler::Suspend(Sequence::Handle handle, double seconds) {
    const Component* owner = nullptr;
    for (auto it = current_.rbegin(); it != current_.rend(); ++it) {
        if (it->handle == handle) {
            owner = it->owner;
            break;
        }
    }
    waiting_.push_back({handle, owner, clock_->Time(), seconds, clock_->Frame() + 1});
}

bool SequenceScheduler::IsDue(const Entry& entry) const {
    if (clock_->Frame() < entry.earliestFrame) {
        return false;
    }
    return clock_->Time() - entry.waitStart >= entry.waitSeconds - TIME_EPSILON;
}

void SequenceScheduler::RunDueSteps() {
    if (waiting_.empty()) {
        return;
    }
    running_.swap(waiting_);
    for (std::size_t i = 0; i < running_.size(); ++i) {
        Entry entry = running_[i];
        if (!entry.handle) {
            continue;  // stopped earlier in this pass
        }
        running_[i].handle = {};
        if (!IsDue(entry)) {
            waiting_.push_back(entry);
            continue;
        }
        Resume(entry.handle, entry.owner);
    }
    running_.clear();
}

void SequenceScheduler::StopAllOf(const Component* owner) {
    for (Current& c : current_) {
        if (c.owner == owner) {
            c.stopped = true;
        }
    }
    auto stop = [&](std::vector<Entry>& entries) {
        for (Entry& entry : entries) {
            if (entry.handle && entry.owner == owner && !IsCurrent(entry.handle)) {
                entry.handle.destroy();
                entry.handle = {};
            }
        }
    };
    stop(running_);
    stop(waiting_);
    std::erase_if(waiting_, [](const Entry& e) { return !e.handle; });
}

bool SequenceScheduler::IsCurrent(Sequence::Handle handle) const {
    return std::any_of(current_.begin(), current_.end(),
                       [&](const Current& c) { return c.handle == handle; });
}

std::size_t SequenceScheduler::WaitingCount() const {
    std::size_t count = 0;
    for (const Entry& e : waiting_) {
        count += e.handle ? 1 : 0;
    }
    return count;
}

}  // namespace telvanor
