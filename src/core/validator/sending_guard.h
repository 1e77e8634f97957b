#pragma once

// Whether this panel may send the validator anything that changes customers or terminals (a
// customer change, a synchronisation run, a refill). Some findings forbid it for as long as they
// hold: another PC took over the work directory's lock while this one slept, or the validator
// that answers on this PC belongs to another work directory (another Windows account's).

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zemtal {

class SendingGuard : public QObject {
    Q_OBJECT
public:
    enum class Reason {
        LockLost,         // detail: the PC that holds the work directory's lock now
        ForeignValidator, // detail: the work directory of the validator that answers
    };
    struct Block {
        Reason reason = Reason::LockLost;
        QString detail;
    };

    // The one instance, created on first use. Use only on the UI thread.
    static SendingGuard &instance();

    bool allowsSending() const { return _blocks.isEmpty(); }
    // The oldest block that still holds; nothing while sending is allowed.
    std::optional<Block> block() const;

    // Forbids sending for that reason (a second raise replaces its detail).
    void raise(Reason reason, QString detail);
    // That reason no longer holds.
    void lift(Reason reason);

signals:
    void changed();

private:
    SendingGuard() = default;

    QList<Block> _blocks;
};

} // namespace zemtal
