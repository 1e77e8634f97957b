#pragma once

// A count of the holds alive now. A piece of work takes a hold (RAII) while it runs, so that
// others can ask whether any runs, and act when one is taken or dropped.

#include <atomic>
#include <functional>

namespace zemtal {

class HoldCount {
public:
    // Runs on the thread that takes or drops the hold, with the count after the change.
    using Hook = std::function<void(int count)>;

    explicit HoldCount(Hook onTaken = {}, Hook onDropped = {});
    HoldCount(const HoldCount &) = delete;
    HoldCount &operator=(const HoldCount &) = delete;

    int count() const { return _count.load(); }
    bool any() const { return count() > 0; }

    class Hold {
    public:
        explicit Hold(HoldCount &count);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        HoldCount &_count;
    };

private:
    // Atomic: work on a pool thread holds one too.
    std::atomic<int> _count{0};
    const Hook _onTaken;
    const Hook _onDropped;
};

} // namespace zemtal
