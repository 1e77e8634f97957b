#include "core/validator/sending_guard.h"

namespace zemtal {

SendingGuard &SendingGuard::instance() {
    static SendingGuard guard;
    return guard;
}

std::optional<SendingGuard::Block> SendingGuard::block() const {
    if (_blocks.isEmpty())
        return std::nullopt;
    return _blocks.constFirst();
}

void SendingGuard::raise(Reason reason, QString detail) {
    for (Block &held : _blocks) {
        if (held.reason == reason) {
            if (held.detail == detail)
                return;
            held.detail = std::move(detail);
            emit changed();
            return;
        }
    }
    _blocks.append(Block{reason, std::move(detail)});
    emit changed();
}

void SendingGuard::lift(Reason reason) {
    if (_blocks.removeIf([reason](const Block &held) { return held.reason == reason; }) > 0)
        emit changed();
}

} // namespace zemtal
