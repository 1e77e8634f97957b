#pragma once

// The validator's and the terminals' answers in the staff's words, alike on every page: the
// staff never read the validator's English, only a sentence that says who answered and what
// happened, with an unknown message quoted after it.

#include "core/journal/sync_register.h"
#include "core/validator/validator_answer.h"

#include <QString>

namespace zemtal {

// Whom the request was for: the validator itself, or a terminal through it.
enum class Asked { Validator, Terminal };

// Why a request did not do what it asked, as a clause: "el validador no está en marcha (no
// acepta conexiones)", "el validador no encuentra a ese cliente (estado 404)", "el validador tuvo
// un error (estado 500) y dijo: «Terminal did not answer»".
QString describeValidatorAnswer(const ValidatorAnswer &answer, Asked asked);

// What a change a terminal did not receive means at its door: "Ana todavía no puede entrar por
// ese dispositivo", "Ana todavía puede entrar por ese dispositivo".
QString doorMeaning(const SyncRegister &change);

} // namespace zemtal
