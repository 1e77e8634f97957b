#include "outcome_texts.h"

namespace zemtal::soak {

namespace {

struct OutcomeText {
    QString prefix;
    std::optional<ChangeKind> kind; // nothing: said of either kind
    Outcome outcome;
};

const QList<OutcomeText> &outcomeTexts() {
    static const QList<OutcomeText> texts{
        {QStringLiteral("Cliente agregado"), ChangeKind::Add, Outcome::Done},
        {QStringLiteral("Cliente eliminado"), ChangeKind::Delete, Outcome::Done},
        {QStringLiteral("Ya existe un cliente con el ID #"), ChangeKind::Add,
         Outcome::AlreadyExists},
        {QStringLiteral("Ocurrió un error al agregar el cliente"), ChangeKind::Add,
         Outcome::Failed},
        {QStringLiteral("No se pudo eliminar el cliente"), ChangeKind::Delete, Outcome::Failed},
        {QStringLiteral("El validador está detenido; no se eliminó al cliente #"),
         ChangeKind::Delete, Outcome::Failed},
        {QStringLiteral("No se pudo leer la lista de clientes"), ChangeKind::Add,
         Outcome::ListUnread},
        {QStringLiteral("No se pudo confirmar el cambio todavía"), std::nullopt,
         Outcome::Unconfirmed},
        {QStringLiteral("El validador hizo el cambio, pero no se pudo guardar para los "
                        "dispositivos"),
         std::nullopt, Outcome::NotJournalled},
        {QStringLiteral("No se pudo guardar el cambio antes de enviarlo"), std::nullopt,
         Outcome::NotStored},
        {QStringLiteral("El cambio anterior de este cliente aún espera confirmación"), std::nullopt,
         Outcome::EarlierPending},
    };
    return texts;
}

const OutcomeText *textOf(const QString &notification) {
    for (const OutcomeText &text : outcomeTexts())
        if (notification.startsWith(text.prefix))
            return &text;
    return nullptr;
}

} // namespace

QList<std::optional<Outcome>> outcomesShown(const QStringList &notifications,
                                            const QList<ChangeKind> &changes) {
    QList<std::optional<Outcome>> outcomes(changes.size());
    const auto firstOpen = [&](std::optional<ChangeKind> kind) -> std::optional<Outcome> * {
        for (qsizetype i = 0; i < changes.size(); ++i)
            if (!outcomes[i] && (!kind || changes[i] == *kind))
                return &outcomes[i];
        return nullptr;
    };
    // Those that name their kind first, so that a shared one is never given to a change that
    // has its own.
    QList<Outcome> shared;
    for (const QString &notification : notifications) {
        const OutcomeText *text = textOf(notification);
        if (!text)
            continue;
        if (!text->kind)
            shared.append(text->outcome);
        else if (auto *open = firstOpen(text->kind))
            *open = text->outcome;
    }
    for (const Outcome outcome : shared)
        if (auto *open = firstOpen(std::nullopt))
            *open = outcome;
    return outcomes;
}

} // namespace zemtal::soak
