#pragma once

// The gym's customers, as the validator service holds them.

#include "core/customers/customer_search.h"
#include "core/customers/user.h"
#include "core/support/expected.h"
#include "core/validator/http.h"

#include <QCoroTask>
#include <QList>

namespace zemtal {

// The customer list in the order of the validator's answer, or why it could not be read (the
// text for the console): the one read of the list, which the operations below adapt. Reports
// nothing: callers decide.
using CustomerListRead = Expected<QList<User>, QString>;
QCoro::Task<CustomerListRead> fetchAllCustomers();

// Every customer, in the order of the validator's answer. Never fails: when the validator
// doesn't answer or its answer isn't a JSON array of customers, it writes "Error getting all
// people" and the reason to the console and yields an empty list.
QCoro::Task<QList<User>> getAllPeople();

// The list with its search keys, both made on a pool thread: a list of hundreds of thousands
// takes the window's thread only for the handing over. A list that could not be read is
// reported as getAllPeople does, and its reason carried.
struct SearchableCustomers {
    QList<User> customers;
    CustomerSearchIndex index;
};
QCoro::Task<Expected<SearchableCustomers, QString>> getSearchableCustomers();

// The customers of the validator's answer to the list request (the fetches run it on a pool
// thread). Throws std::runtime_error (or a JSON error) when the answer is no success, not
// JSON, or not an array of customers.
QList<User> decodeCustomers(const HttpResponse &response);

} // namespace zemtal
