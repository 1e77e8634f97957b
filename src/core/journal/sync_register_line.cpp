#include "core/journal/sync_register_line.h"

#include <nlohmann/json.hpp>

namespace zemtal {

ReportLine describeSyncRegister(const SyncRegister &syncRegister) {
    auto withName = syncRegister.toJson();
    auto withoutName = withName;
    withoutName.erase("userName");
    // The name is the register's last member, so the line reads as the register's JSON with
    // that member cut out: the log keeps the id and the rest.
    std::string head = withoutName.dump();
    head.pop_back(); // its closing brace
    ReportLine line(QString::fromStdString(head));
    line.appendCustomerName(QStringLiteral(",\"userName\":") +
                            QString::fromStdString(withName["userName"].dump()));
    return line.append(QStringLiteral("}"));
}

} // namespace zemtal
