#include "core/journal/sync_journal_text.h"

#include "core/support/json_reader.h"

#include <algorithm>

namespace zemtal {

namespace {

// Text that is not valid UTF-16 is changed by encoding, so it would not decode back the same.
bool decodesBackTheSame(const SyncRegister &syncRegister) {
    return syncRegister.userId.isValidUtf16() && syncRegister.userName.isValidUtf16();
}

} // namespace

QList<SyncRegister> SyncJournalText::decode(const QByteArray &text) {
    if (!_text.isNull() && text == _text)
        return _registers;
    forget();
    QList<SyncRegister> registers;
    try {
        readArrayElements(text, [&registers](const nlohmann::json &element) {
            registers.append(SyncRegister::fromJson(element));
        });
    } catch (const std::exception &error) {
        throw DamagedJournalText(error.what(), std::move(registers));
    }
    _text = text;
    _registers = registers;
    return registers;
}

QByteArray SyncJournalText::encode(const QList<SyncRegister> &registers) {
    // Registers shared with the last text, at the start and at the end.
    const qsizetype known = _endsKnown ? _registers.size() : 0;
    const qsizetype limit = std::min(known, registers.size());
    qsizetype head = 0;
    while (head < limit && registers[head] == _registers[head])
        ++head;
    qsizetype tail = 0;
    while (tail < limit - head &&
           registers[registers.size() - 1 - tail] == _registers[known - 1 - tail])
        ++tail;

    const auto start = [this](qsizetype index) { return index == 0 ? 1 : _ends[index - 1] + 1; };
    QByteArray text;
    text.reserve(_text.size() + 256);
    QList<qsizetype> ends;
    ends.reserve(registers.size());
    bool decodable = true;
    text.append('[');
    for (qsizetype index = 0; index < registers.size(); ++index) {
        if (index > 0)
            text.append(',');
        if (index < head) {
            text.append(_text.constData() + start(index), _ends[index] - start(index));
        } else if (index >= registers.size() - tail) {
            const qsizetype old = index - registers.size() + known;
            text.append(_text.constData() + start(old), _ends[old] - start(old));
        } else {
            text.append(QByteArray::fromStdString(registers[index].toJson().dump()));
            decodable = decodable && decodesBackTheSame(registers[index]);
        }
        ends.append(text.size());
    }
    text.append(']');

    if (decodable) {
        _text = text;
        _registers = registers;
        _ends = std::move(ends);
        _endsKnown = true;
    } else {
        forget();
    }
    return text;
}

void SyncJournalText::forget() {
    _text = QByteArray();
    _registers.clear();
    _ends.clear();
    _endsKnown = false;
}

} // namespace zemtal
