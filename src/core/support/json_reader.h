#pragma once

// The one way JSON text from outside is decoded: the validator's files and answers and the
// sync journal. Strict: the parser refuses bad UTF-8, an empty text and trailing garbage.
// Shallow: none of those texts nests 10 levels, while a value nested thousands deep overflows
// the stack of whatever walks it afterwards (copying, comparing, encoding). So the nesting is
// measured first, without building anything, and only text within maxJsonDepth is decoded.

#include <QByteArrayView>

#include <functional>

#include <nlohmann/json.hpp>

namespace zemtal {

// The deepest nesting accepted; the top-level value is level 1, so "[[]]" has 2 levels.
inline constexpr int maxJsonDepth = 16;

// The decoded text. Throws nlohmann::json::parse_error on anything but JSON nested at most
// maxJsonDepth levels. A `callback` sees every parse event, as with nlohmann::json::parse (a
// false answer drops that value); with one, nlohmann searches an object's container each time
// the object ends, so a long array read through a callback drops its elements as they come.
nlohmann::json parseJson(QByteArrayView text,
                         const nlohmann::json::parser_callback_t &callback = nullptr);

// The elements of a JSON array text, each handed to `take` as soon as it is whole, in order. At
// the first fault (text that is no JSON or no array, an element nested deeper than
// maxJsonDepth, or one that `take` refuses by throwing) it throws, as parseJson does (or what
// `take` threw), having handed over every element before the fault and none after it. Only one
// element is held at a time.
void readArrayElements(QByteArrayView text,
                       const std::function<void(const nlohmann::json &)> &take);

// The same text handed to `reader` event by event, in one pass that builds nothing: for a
// long list whose records are made as they come. It takes and refuses what parseJson does;
// a refusal throws nlohmann::json::parse_error (or what the reader throws), and the reader
// may have seen the events before the fault.
void readJsonEvents(QByteArrayView text, nlohmann::json::json_sax_t &reader);

} // namespace zemtal
