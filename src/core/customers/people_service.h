#pragma once

// The gym's customers, as the validator service holds them.

#include "core/customers/customer_search.h"
#include "core/customers/user.h"
#include "core/validator/http.h"

#include <QCoroTask>
#include <QList>

namespace zemtal {

// Every customer, in the order of the validator's answer. Never fails: when the validator
// doesn't answer or its answer isn't a JSON array of customers, it writes "Error getting all
// people" and the reason to the console and yields an empty list.
QCoro::Task<QList<User>> getAllPeople();

// The list with its search keys, both made on a pool thread: a list of hundreds of thousands
// takes the window's thread only for the handing over. Never fails, like getAllPeople, but
// tells an empty list from one that could not be read.
struct SearchableCustomers {
    QList<User> customers;
    CustomerSearchIndex index;
    bool readable = true; // false: the list is empty because no list could be read
};
QCoro::Task<SearchableCustomers> getSearchableCustomers();

// The same list, but a failure throws std::runtime_error (or a JSON error) instead of giving an
// empty list: for a caller that must tell "no customers" from "no answer".
QCoro::Task<QList<User>> fetchAllCustomers();

// The customers of the validator's answer to the list request (the fetches run it on a pool
// thread). Throws std::runtime_error (or a JSON error) when the answer is no success, not
// JSON, or not an array of customers.
QList<User> decodeCustomers(const HttpResponse &response);

} // namespace zemtal
