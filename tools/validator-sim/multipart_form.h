#pragma once

// Reading a multipart/form-data body (RFC 7578) into its parts.

#include <QByteArray>
#include <QList>

#include <optional>

namespace zemtal::sim {

struct FormPart {
    QByteArray name;
    QByteArray filename; // empty for a plain field
    bool hasFilename = false;
    QByteArray contentType; // empty when the part gave none
    QByteArray data;
};

// The boundary of a "multipart/form-data; boundary=..." content type, or nothing when
// the content type is another one.
std::optional<QByteArray> formBoundary(const QByteArray &contentType);

// The parts in body order, or nothing when the body does not follow the format.
std::optional<QList<FormPart>> parseMultipartForm(const QByteArray &boundary,
                                                  const QByteArray &body);

} // namespace zemtal::sim
