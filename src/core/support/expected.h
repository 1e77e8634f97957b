#pragma once

// A read's result: its value, or why there is none. A read that may fail returns one, so that
// its caller can't take a failure for an empty list, and no failure leaves it as an exception.

#include <type_traits>
#include <utility>
#include <variant>

namespace zemtal {

// Why there is no value, wrapped so that a failure never passes for a value of a like type.
template <typename E> struct Unexpected { E error; };

template <typename E> Unexpected<std::decay_t<E>> unexpected(E &&error) {
    return {std::forward<E>(error)};
}

template <typename T, typename E> class Expected {
public:
    // An empty value, as std::expected has (QCoro::waitFor needs one to assign to).
    Expected() = default;
    Expected(T value)
        : _state(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure)
        : _state(std::in_place_index<1>, std::move(failure.error)) {}

    bool hasValue() const { return _state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // The value; reading one that is not there throws std::bad_variant_access.
    T &operator*() & { return std::get<0>(_state); }
    const T &operator*() const & { return std::get<0>(_state); }
    T &&operator*() && { return std::get<0>(std::move(_state)); }
    T *operator->() { return &std::get<0>(_state); }
    const T *operator->() const { return &std::get<0>(_state); }

    // Why there is no value; asking while there is one throws std::bad_variant_access.
    const E &error() const { return std::get<1>(_state); }

    T valueOr(T fallback) && {
        return hasValue() ? std::get<0>(std::move(_state)) : std::move(fallback);
    }

private:
    std::variant<T, E> _state;
};

} // namespace zemtal
