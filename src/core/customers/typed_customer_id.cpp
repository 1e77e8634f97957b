#include "core/customers/typed_customer_id.h"

#include <QRegularExpression>

namespace zemtal {

std::optional<QString> typedCustomerId(const QString &typed) {
    static const QRegularExpression leadingZeros(QStringLiteral("^0+"));
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    QString id = typed.trimmed().remove(leadingZeros);
    if (!wholeNumber.match(id).hasMatch())
        return std::nullopt;
    return id;
}

} // namespace zemtal
