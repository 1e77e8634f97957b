#pragma once

// Generated customers with photos, for scale tests and the demo.

#include "customer_store.h"

namespace zemtal::sim {

// Makes sure the customers "10000001", "10000002", ... up to `count` exist, each with a
// Spanish name and a photo. Customers already present are left alone. Gives how many
// were added. Throws StoreError when a photo or the state cannot be written.
int generateCustomers(CustomerStore &store, int count);

} // namespace zemtal::sim
