#include "core/validator/http_answer_reader.h"

#include <QList>

#include <algorithm>

namespace zemtal {

namespace {

// Digits only, and few enough to fit: a length that is anything else is refused.
std::optional<qsizetype> decimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text.toLongLong();
}

std::optional<qsizetype> hexadecimal(QByteArrayView text) {
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (text.isEmpty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), isHex))
        return std::nullopt;
    return text.toLongLong(nullptr, 16);
}

} // namespace

HttpAnswerReader::State HttpAnswerReader::feed(QByteArrayView bytes) {
    if (_state != State::Incomplete)
        return _state;
    _pending.append(bytes);
    return advance();
}

HttpAnswerReader::State HttpAnswerReader::closed() {
    if (_state == State::Incomplete && _step == Step::Body && _framing == Framing::ToClose)
        _state = State::Complete;
    return _state;
}

HttpAnswerReader::State HttpAnswerReader::fail(const QString &why) {
    _fault = why;
    _state = State::Malformed;
    return _state;
}

// Step by step, until one waits for more bytes or the answer has ended. Every step that lets
// the next one go on has consumed at least one byte, so the passes are bounded by the bytes.
HttpAnswerReader::State HttpAnswerReader::advance() {
    const qsizetype mostPasses = _pending.size() + 1;
    for (qsizetype pass = 0; pass < mostPasses && _state == State::Incomplete; ++pass) {
        if (!readStep())
            break;
    }
    return _state;
}

bool HttpAnswerReader::readStep() {
    switch (_step) {
    case Step::Head:
        return readHeadStep();
    case Step::Body:
        readBodyStep();
        return false;
    case Step::ChunkSize:
        return readChunkSize();
    case Step::ChunkData:
        return readChunkData();
    case Step::ChunkEnd:
        return readChunkEnd();
    case Step::Trailer:
        return readTrailerLine();
    }
    return false;
}

bool HttpAnswerReader::readHeadStep() {
    const qsizetype headEnd = find("\r\n\r\n");
    if (headEnd > maxHeadBytes || (headEnd < 0 && _pending.size() > maxHeadBytes)) {
        fail(QStringLiteral("answer head over %1 bytes").arg(maxHeadBytes));
        return false;
    }
    if (headEnd < 0 || !readHead(headEnd))
        return false;
    consume(headEnd + 4);
    return true;
}

void HttpAnswerReader::readBodyStep() {
    if (_framing == Framing::ToClose) {
        if (appendBody(_pending))
            consume(_pending.size());
        return;
    }
    const qsizetype taken = std::min(_remaining, _pending.size());
    if (!appendBody(QByteArrayView(_pending).first(taken)))
        return;
    consume(taken);
    _remaining -= taken;
    if (_remaining == 0)
        _state = State::Complete;
}

bool HttpAnswerReader::readChunkSize() {
    QByteArray line;
    if (!takeLine(line))
        return false;
    const qsizetype extension = line.indexOf(';');
    const std::optional<qsizetype> size =
        hexadecimal(QByteArrayView(line).first(extension < 0 ? line.size() : extension).trimmed());
    if (!size) {
        fail(QStringLiteral("malformed chunk size"));
        return false;
    }
    if (*size > maxBodyBytes - _body.size()) {
        fail(QStringLiteral("answer body over %1 bytes").arg(maxBodyBytes));
        return false;
    }
    _remaining = *size;
    _step = *size == 0 ? Step::Trailer : Step::ChunkData;
    return true;
}

bool HttpAnswerReader::readChunkData() {
    const qsizetype taken = std::min(_remaining, _pending.size());
    appendBody(QByteArrayView(_pending).first(taken));
    consume(taken);
    _remaining -= taken;
    if (_remaining > 0)
        return false;
    _step = Step::ChunkEnd;
    return true;
}

bool HttpAnswerReader::readChunkEnd() {
    if (_pending.size() < 2)
        return false;
    if (!_pending.startsWith("\r\n")) {
        fail(QStringLiteral("chunk not followed by its line end"));
        return false;
    }
    consume(2);
    _step = Step::ChunkSize;
    return true;
}

bool HttpAnswerReader::readTrailerLine() {
    QByteArray line;
    if (!takeLine(line))
        return false;
    _trailerBytes += line.size() + 2;
    if (_trailerBytes > maxHeadBytes) {
        fail(QStringLiteral("answer trailer over %1 bytes").arg(maxHeadBytes));
        return false;
    }
    if (!line.isEmpty())
        return true;
    _state = State::Complete;
    return false;
}

bool HttpAnswerReader::readHead(qsizetype headEnd) {
    const QList<QByteArray> lines = _pending.first(headEnd).split('\n');
    // "HTTP/1.x 200 OK", the reason optional.
    const QByteArray statusLine = lines.first().trimmed();
    const bool statusLineValid = statusLine.size() >= 12 && statusLine.startsWith("HTTP/1.") &&
                                 statusLine.at(8) == ' ' &&
                                 (statusLine.size() == 12 || statusLine.at(12) == ' ');
    const std::optional<qsizetype> status =
        statusLineValid ? decimal(QByteArrayView(statusLine).sliced(9, 3)) : std::nullopt;
    if (!status || *status < 100 || *status > 599) {
        fail(QStringLiteral("not an HTTP/1 status line"));
        return false;
    }
    _status = int(*status);
    _contentType.clear();
    _lengthSeen = false;
    _remaining = 0;
    _framing = Framing::ToClose;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        if (!readHeader(QByteArrayView(lines.at(index)).trimmed()))
            return false;
    }
    if (_status < 200) { // informational: the answer itself follows
        _step = Step::Head;
        return true;
    }
    if (_status == 204 || _status == 304) {
        _state = State::Complete;
        return false;
    }
    if (_framing == Framing::Chunked)
        _step = Step::ChunkSize;
    else if (_framing == Framing::Length && _remaining == 0)
        _state = State::Complete;
    else
        _step = Step::Body;
    return _state == State::Incomplete;
}

bool HttpAnswerReader::readHeader(QByteArrayView line) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) {
        fail(QStringLiteral("malformed header line"));
        return false;
    }
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (name == "content-type") {
        _contentType = value.toByteArray();
    } else if (name == "content-length") {
        const std::optional<qsizetype> length = decimal(value);
        if (!length || (_lengthSeen && *length != _remaining)) {
            fail(QStringLiteral("malformed Content-Length"));
            return false;
        }
        if (*length > maxBodyBytes) {
            fail(QStringLiteral("answer body over %1 bytes").arg(maxBodyBytes));
            return false;
        }
        _lengthSeen = true;
        _remaining = *length;
        if (_framing != Framing::Chunked)
            _framing = Framing::Length;
    } else if (name == "transfer-encoding") {
        // Chunked, the last coding, frames the body whatever its length says.
        const QByteArray codings = value.toByteArray().toLower();
        if (codings.split(',').last().trimmed() != "chunked") {
            fail(QStringLiteral("unsupported transfer coding"));
            return false;
        }
        _framing = Framing::Chunked;
    }
    return true;
}

bool HttpAnswerReader::appendBody(QByteArrayView bytes) {
    if (bytes.size() > maxBodyBytes - _body.size()) {
        fail(QStringLiteral("answer body over %1 bytes").arg(maxBodyBytes));
        return false;
    }
    _body.append(bytes);
    return true;
}

bool HttpAnswerReader::takeLine(QByteArray &line) {
    const qsizetype end = find("\r\n");
    if (end < 0) {
        if (_pending.size() > maxHeadBytes)
            fail(QStringLiteral("chunk line over %1 bytes").arg(maxHeadBytes));
        return false;
    }
    line = _pending.first(end);
    consume(end + 2);
    return true;
}

qsizetype HttpAnswerReader::find(QByteArrayView end) {
    const qsizetype found = _pending.indexOf(end, _searchedUpTo);
    _searchedUpTo = found >= 0 ? 0 : std::max<qsizetype>(0, _pending.size() - end.size() + 1);
    return found;
}

void HttpAnswerReader::consume(qsizetype bytes) {
    _pending.remove(0, bytes);
    _searchedUpTo = 0;
}

} // namespace zemtal
