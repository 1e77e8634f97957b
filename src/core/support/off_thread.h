#pragma once

// Running blocking work (reading and decoding a file from outside) on a pool thread while the
// window goes on, with the work's result or exception handed back to the awaiting coroutine.

#include "core/platform/in_flight_work.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zemtal {

template <typename Work> QCoro::Task<std::invoke_result_t<Work &>> runOffThread(Work work) {
    using Result = std::invoke_result_t<Work &>;
    const InFlightWork inFlight;
    // Exceptions don't cross QtConcurrent's threads by themselves: each is carried back.
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr failure;
    };
    // Named before it is awaited: GCC 12 mishandles a lambda's temporaries in a co_await.
    const QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await running;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

} // namespace zemtal
