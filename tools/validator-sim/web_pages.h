#pragma once

// The validator's two web views, as small HTML pages.

#include "customer_store.h"
#include "sim_config.h"

#include <QByteArray>
#include <QString>

namespace zemtal::sim {

// "/clients": the gym's customers.
QByteArray clientsPage(const CustomerStore &store, const QString &gym);
// "/admin": the configured terminals with their customer sets, and the door controllers.
QByteArray adminPage(const CustomerStore &store, const SimConfig &config, const QString &gym);

} // namespace zemtal::sim
