#include "gui/kit/digits_field.h"

#include <QValidator>

#include <utility>

namespace zemtal {

namespace {

// Whether `edited` is `shown` with characters inserted and none removed or replaced.
bool onlyInserts(const QString &shown, const QString &edited) {
    qsizetype prefix = 0;
    while (prefix < shown.size() && shown.at(prefix) == edited.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shown.size() - prefix &&
           shown.at(shown.size() - 1 - suffix) == edited.at(edited.size() - 1 - suffix))
        ++suffix;
    return prefix + suffix == shown.size();
}

} // namespace

// QLineEdit takes the text a validator leaves in `input`, and undoes the edit on Invalid.
class DigitsValidator : public QValidator {
public:
    DigitsValidator(int maxDigits, DigitsField *field)
        : QValidator(field)
        , _maxDigits(maxDigits)
        , _field(field) {
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString &text) { _shown = text; });
    }

    State validate(QString &input, int &position) const override {
        QString digits;
        int digitsBeforeCursor = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const char16_t character = input.at(i).unicode();
            if (character < u'0' || character > u'9')
                continue;
            digits += input.at(i);
            if (i < position)
                ++digitsBeforeCursor;
        }
        if (digits.size() > _maxDigits) {
            // More digits put into a full field: the field stays as it was. An edit that
            // replaced some keeps its first digits.
            const bool refusedWhole = _shown.size() >= _maxDigits && onlyInserts(_shown, digits);
            _field->dropSurplus(refusedWhole);
            if (refusedWhole)
                return Invalid;
            digits.truncate(_maxDigits);
        }
        input = digits;
        position = qMin(digitsBeforeCursor, int(digits.size()));
        return Acceptable;
    }

private:
    int _maxDigits;
    DigitsField *_field;
    QString _shown; // the field's text before the edit being validated
};

DigitsField::DigitsField(int maxDigits, QWidget *parent)
    : QLineEdit(parent) {
    setValidator(new DigitsValidator(maxDigits, this));
    setInputMethodHints(Qt::ImhDigitsOnly);
    // Connected first, so it tells before anyone else hears of the change.
    connect(this, &QLineEdit::textChanged, this,
            [this] { emit edited(std::exchange(_surplusDropped, false)); });
}

void DigitsField::dropSurplus(bool refusedWhole) {
    if (refusedWhole)
        emit edited(true); // no change of the text follows
    else
        _surplusDropped = true;
}

} // namespace zemtal
