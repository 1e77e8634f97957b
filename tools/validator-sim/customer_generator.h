#pragma once

// Generated customers with photos, for scale tests and the demo.

#include "customer_store.h"

namespace zemtal::sim {

// Makes sure the customers "100001", "100002", ... up to `count` (at most maxGenerated) exist,
// each with a Spanish name and a photo. Customers already present are left alone. Gives how many
// were added. Throws StoreError when a photo or the state cannot be written.
int generateCustomers(CustomerStore &store, int count);

// As many as six-digit ids from the first generated one allow.
inline constexpr int maxGenerated = 899'999;

} // namespace zemtal::sim
