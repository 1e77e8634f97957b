#pragma once

// Why the panel may not send the validator any change, as every page words it.

#include "core/validator/sending_guard.h"

#include <QString>

namespace zemtal {

// "otro equipo (RECEPCION-2) tomó la carpeta de trabajo y este panel ya no envía cambios;
// ciérrelo", or "el validador que responde en este equipo es el de la carpeta …; ciérrelo
// desde esa cuenta": a clause to follow a colon.
QString describeSendingBlock(const SendingGuard::Block &block);

} // namespace zemtal
