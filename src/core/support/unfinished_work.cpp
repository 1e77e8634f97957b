#include "core/support/unfinished_work.h"

namespace zemtal {

UnfinishedWork &UnfinishedWork::instance() {
    static UnfinishedWork work;
    return work;
}

UnfinishedWork::UnfinishedWork()
    : _holds(
          [this](int count) {
              if (count == 1)
                  emit began();
          },
          [this](int left) {
              if (left == 0)
                  emit allDone();
          }) {}

UnfinishedWork::Hold::Hold()
    : HoldCount::Hold(instance()._holds) {}

} // namespace zemtal
