#include "multipart_form.h"

namespace zemtal::sim {

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

// Splits "a; key=value; key2=\"quoted; value\"" at the semicolons outside quotes.
QList<QByteArray> splitParameters(const QByteArray &header) {
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    for (const char c : header) {
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces.append(current.trimmed());
            current.clear();
        } else {
            current.append(c);
        }
    }
    pieces.append(current.trimmed());
    return pieces;
}

// The value of `key` among the parameters of a header, unquoted; nothing when absent.
std::optional<QByteArray> parameter(const QByteArray &header, const QByteArray &key) {
    const QList<QByteArray> pieces = splitParameters(header);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces[i].indexOf('=');
        if (equals < 0 || pieces[i].left(equals).trimmed().toLower() != key)
            continue;
        QByteArray value = pieces[i].mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        return value;
    }
    return std::nullopt;
}

// Reads the header block of one part into it; false on a malformed block.
bool readPartHeaders(const QByteArray &block, FormPart &part) {
    bool disposition = false;
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            if (splitParameters(value).first().toLower() != "form-data")
                return false;
            const auto fieldName = parameter(value, "name");
            if (!fieldName)
                return false;
            part.name = *fieldName;
            const auto filename = parameter(value, "filename");
            part.hasFilename = filename.has_value();
            part.filename = filename.value_or(QByteArray());
            disposition = true;
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    return disposition;
}

} // namespace

std::optional<QByteArray> formBoundary(const QByteArray &contentType) {
    if (splitParameters(contentType).first().toLower() != "multipart/form-data")
        return std::nullopt;
    const auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty() || boundary->size() > 200)
        return std::nullopt;
    return boundary;
}

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray &boundary,
                                                  const QByteArray &body) {
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = crlf + delimiter;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    QList<FormPart> parts;
    position += delimiter.size();
    while (true) {
        if (body.mid(position, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(position, 2) != crlf)
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf(crlf + crlf, position);
        FormPart part;
        // Every part needs at least its Content-Disposition header.
        if (headersEnd < 0 || !readPartHeaders(body.mid(position, headersEnd - position), part))
            return std::nullopt;
        const qsizetype dataStart = headersEnd + 4;
        const qsizetype dataEnd = body.indexOf(nextDelimiter, dataStart);
        if (dataEnd < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.append(part);
        position = dataEnd + nextDelimiter.size();
    }
}

} // namespace zemtal::sim
