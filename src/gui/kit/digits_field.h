#pragma once

#include <QLineEdit>

namespace zemtal {

// A text field for up to `maxDigits` digits 0-9. Any other character typed or pasted is
// dropped. Digits beyond the limit are cut off: a digit typed or pasted into a full field is
// refused, and a paste that would go past the limit keeps its first digits.
class DigitsField : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitsField(int maxDigits, QWidget *parent = nullptr);

signals:
    // After each change of the text, and after an edit refused whole: whether that edit lost
    // digits beyond the limit, so the user can be told that the field doesn't hold them all.
    void edited(bool surplusDropped);

private:
    friend class DigitsValidator;
    void dropSurplus(bool refusedWhole);

    bool _surplusDropped = false; // by the edit whose change of the text comes next
};

} // namespace zemtal
