#pragma once

namespace zemtal {

class AutoDelivery;

// Shows how every synchronisation run the staff started ended in a notification bar, whichever
// page is shown then: a run outlives the page that started it. Calls after the first change
// nothing.
void announceSyncRunEnds();

// Shows, in an error bar each, what the delivery's automatic runs left undone that the staff
// have not been told of; an automatic run that delivered everything shows none.
void announceUndoneDeliveries(const AutoDelivery &delivery);

} // namespace zemtal
