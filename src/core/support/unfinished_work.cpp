#include "core/support/unfinished_work.h"

namespace zemtal {

UnfinishedWork &UnfinishedWork::instance() {
    static UnfinishedWork work;
    return work;
}

UnfinishedWork::Hold::Hold() {
    UnfinishedWork &work = instance();
    if (++work._count == 1)
        emit work.began();
}

UnfinishedWork::Hold::~Hold() {
    UnfinishedWork &work = instance();
    if (--work._count == 0)
        emit work.allDone();
}

} // namespace zemtal
