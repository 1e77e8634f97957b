#include "core/customers/people_service.h"

#include "core/support/console_report.h"
#include "core/support/json_reader.h"
#include "core/support/off_thread.h"
#include "core/validator/validator_client.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <utility>

namespace zemtal {

namespace {

// "application/json", "text/json" or any "+json" type; parameters such as the charset aside.
bool isJsonContentType(const QByteArray &contentType) {
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}

// Makes each customer of the list as its element ends, in one pass over the text that builds
// no JSON value: [{"id": string, "name": string, any other members}, ...]. Anything else
// throws. Where a member comes twice, the last one counts, as in a decoded object.
class CustomerListReader : public nlohmann::json::json_sax_t {
public:
    QList<User> takeCustomers() { return std::move(_customers); }

    bool start_array(std::size_t) override {
        if (_depth != 0) // the outermost array is the list
            value(nullptr);
        ++_depth;
        return true;
    }
    bool start_object(std::size_t) override {
        if (_depth == 1) {
            _id.reset();
            _name.reset();
        } else {
            value(nullptr);
        }
        ++_depth;
        return true;
    }
    bool end_array() override {
        --_depth;
        return true;
    }
    bool end_object() override {
        if (--_depth == 1) {
            if (!_id || !_name)
                throw std::runtime_error(std::string("a customer's \"") + (_id ? "name" : "id") +
                                         "\" is missing or not a string");
            _customers.append({std::move(*_id), std::move(*_name)});
        }
        return true;
    }
    bool key(string_t &name) override {
        if (_depth == 2)
            _member = name == "id" ? &_id : name == "name" ? &_name : nullptr;
        return true;
    }
    bool string(string_t &text) override {
        value(&text);
        return true;
    }
    bool null() override { return value(nullptr); }
    bool boolean(bool) override { return value(nullptr); }
    bool number_integer(number_integer_t) override { return value(nullptr); }
    bool number_unsigned(number_unsigned_t) override { return value(nullptr); }
    bool number_float(number_float_t, const string_t &) override { return value(nullptr); }
    bool binary(binary_t &) override { return value(nullptr); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::json::exception &) override {
        return false; // readJsonEvents refuses the text itself
    }

private:
    // A value that is neither the list nor one of its customers: a member's or one nested
    // deeper. `text`: the value, when it is a string.
    bool value(const string_t *text) {
        if (_depth == 0)
            throw std::runtime_error("the answer is not a JSON array");
        if (_depth == 1)
            throw std::runtime_error("a customer is not a JSON object");
        if (_depth == 2 && _member) {
            if (text)
                *_member = QString::fromUtf8(text->data(), qsizetype(text->size()));
            else
                _member->reset();
            _member = nullptr;
        }
        return true;
    }

    QList<User> _customers;
    std::optional<QString> _id;
    std::optional<QString> _name;
    std::optional<QString> *_member = nullptr; // the wanted member whose value comes next
    int _depth = 0;
};

} // namespace

QList<User> decodeCustomers(const HttpResponse &response) {
    if (!response.isSuccess())
        throw std::runtime_error(response.describe().toStdString());
    if (!isJsonContentType(response.contentType))
        throw std::runtime_error("the answer is not JSON but \"" +
                                 response.contentType.toStdString() + "\"");
    CustomerListReader reader;
    readJsonEvents(response.body, reader);
    return reader.takeCustomers();
}

QCoro::Task<CustomerListRead> fetchAllCustomers() {
    try {
        const HttpResponse response = co_await ValidatorClient::getCustomers();
        const auto decode = [response] { return decodeCustomers(response); };
        co_return co_await runOffThread(decode);
    } catch (...) {
        co_return unexpected(currentExceptionText());
    }
}

namespace {

// The list, or its failure once it is on the console.
QCoro::Task<CustomerListRead> readPeople() {
    CustomerListRead people = co_await fetchAllCustomers();
    if (!people)
        reportFailure(QStringLiteral("Error getting all people"), {people.error()});
    co_return people;
}

} // namespace

QCoro::Task<QList<User>> getAllPeople() {
    CustomerListRead people = co_await readPeople();
    co_return std::move(people).valueOr({});
}

QCoro::Task<Expected<SearchableCustomers, QString>> getSearchableCustomers() {
    CustomerListRead people = co_await readPeople();
    if (!people)
        co_return unexpected(people.error());
    const auto makeKeys = [list = *people] { return CustomerSearchIndex(list); };
    CustomerSearchIndex index = co_await runOffThread(makeKeys);
    co_return SearchableCustomers{std::move(*people), std::move(index)};
}

} // namespace zemtal
