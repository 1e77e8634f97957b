#include "core/customers/taken_ids.h"

#include "core/customers/people_service.h"
#include "core/support/console_report.h"
#include "core/support/off_thread.h"

namespace zemtal {

QCoro::Task<std::optional<TakenIds>> TakenIds::read() {
    const CustomerListRead listed = co_await fetchAllCustomers();
    if (!listed) {
        reportFailure(QStringLiteral("Error reading the customer list to check an id"),
                      {listed.error()});
        co_return std::nullopt;
    }
    const auto gather = [people = *listed] {
        TakenIds taken;
        taken._ids.reserve(people.size());
        for (const User &person : people)
            taken._ids.insert(person.id);
        return taken;
    };
    co_return co_await runOffThread(gather);
}

} // namespace zemtal
