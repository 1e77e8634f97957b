#include "core/support/json_reader.h"

#include <string>

namespace zemtal {

namespace {

nlohmann::json::parse_error tooDeep() {
    return nlohmann::json::parse_error::create(
        101, 0, "nested deeper than " + std::to_string(maxJsonDepth) + " levels", nullptr);
}

// Follows the nesting through the parser's events and stops it at the first container too
// deep; it builds nothing, so no depth of input costs more than a counter.
class DepthCheck : public nlohmann::json::json_sax_t {
public:
    bool tooDeep() const { return _tooDeep; }

    bool start_object(std::size_t) override { return enter(); }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool key(string_t &) override { return true; }
    // Malformed text is left to the decoding parser, which explains it.
    bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override {
        return false;
    }

private:
    bool enter() {
        _tooDeep = ++_depth > maxJsonDepth;
        return !_tooDeep;
    }
    bool leave() {
        --_depth;
        return true;
    }

    int _depth = 0;
    bool _tooDeep = false;
};

// Hands every event on to a reader, refusing a container nested too deep as it opens.
class DepthLimit : public nlohmann::json::json_sax_t {
public:
    explicit DepthLimit(nlohmann::json::json_sax_t &reader)
        : _reader(reader) {}

    bool start_object(std::size_t size) override {
        enter();
        return _reader.start_object(size);
    }
    bool end_object() override {
        --_depth;
        return _reader.end_object();
    }
    bool start_array(std::size_t size) override {
        enter();
        return _reader.start_array(size);
    }
    bool end_array() override {
        --_depth;
        return _reader.end_array();
    }
    bool null() override { return _reader.null(); }
    bool boolean(bool value) override { return _reader.boolean(value); }
    bool number_integer(number_integer_t value) override { return _reader.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return _reader.number_unsigned(value);
    }
    bool number_float(number_float_t value, const string_t &text) override {
        return _reader.number_float(value, text);
    }
    bool string(string_t &value) override { return _reader.string(value); }
    bool binary(binary_t &value) override { return _reader.binary(value); }
    bool key(string_t &value) override { return _reader.key(value); }
    // The reader never sees a fault: the text is refused here.
    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::json::exception &error) override {
        if (const auto *parse = dynamic_cast<const nlohmann::json::parse_error *>(&error))
            throw *parse;
        throw nlohmann::json::parse_error::create(101, position, error.what(), nullptr);
    }

private:
    void enter() {
        if (++_depth > maxJsonDepth)
            throw tooDeep();
    }

    nlohmann::json::json_sax_t &_reader;
    int _depth = 0;
};

} // namespace

void readArrayElements(QByteArrayView text,
                       const std::function<void(const nlohmann::json &)> &take) {
    using Event = nlohmann::json::parse_event_t;
    // The depth is checked as each container opens, so nothing deeper is ever built; each
    // element is handed over and dropped when it ends.
    const auto callback = [&take](int depth, Event event, nlohmann::json &parsed) {
        const bool opens = event == Event::object_start || event == Event::array_start;
        if (opens && depth >= maxJsonDepth)
            throw tooDeep();
        if (depth == 0 && (event == Event::object_start || event == Event::value))
            throw nlohmann::json::parse_error::create(101, 0, "not a JSON array", nullptr);
        const bool ends =
            event == Event::object_end || event == Event::array_end || event == Event::value;
        if (depth != 1 || !ends)
            return true;
        take(parsed);
        return false;
    };
    // What is left is the array emptied of every element handed over.
    [[maybe_unused]] const nlohmann::json emptied =
        nlohmann::json::parse(text.begin(), text.end(), callback);
}

void readJsonEvents(QByteArrayView text, nlohmann::json::json_sax_t &reader) {
    DepthLimit limited(reader);
    nlohmann::json::sax_parse(text.begin(), text.end(), &limited);
}

nlohmann::json parseJson(QByteArrayView text, const nlohmann::json::parser_callback_t &callback) {
    DepthCheck depth;
    nlohmann::json::sax_parse(text.begin(), text.end(), &depth);
    if (depth.tooDeep())
        throw tooDeep();
    return nlohmann::json::parse(text.begin(), text.end(), callback);
}

} // namespace zemtal
