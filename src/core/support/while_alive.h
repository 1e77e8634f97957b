#pragma once

// How a coroutine that is a member of a QObject (a page, a form) reaches its object after a
// co_await: the object may have been destroyed meanwhile (the user left the page), while the
// awaited work went on without it. The result comes wrapped, so it can't be used unchecked.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <utility>

namespace zemtal {

// The result of `task` when `context` still exists once the task has ended; nothing when it
// was destroyed meanwhile. The task's exception comes through as it is.
template <typename T>
QCoro::Task<std::optional<T>> whileAlive(QPointer<const QObject> context, QCoro::Task<T> task) {
    T result = co_await std::move(task);
    if (!context)
        co_return std::nullopt;
    co_return std::optional<T>(std::move(result));
}

} // namespace zemtal
