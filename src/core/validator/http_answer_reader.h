#pragma once

// Reads one HTTP/1.1 answer as its bytes arrive: the status line, the headers, and the body
// by its Content-Length, in chunks, or up to the connection's close. Whatever the sender
// writes, the head and the body stay within their bounds, and a malformed answer says why.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zemtal {

class HttpAnswerReader {
public:
    enum class State { Incomplete, Complete, Malformed };

    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 4 * 1024 * 1024;

    // Takes the bytes that arrived next.
    State feed(QByteArrayView bytes);
    // The connection ended: only a body that runs to the close is whole then.
    State closed();

    State state() const { return _state; }
    int status() const { return _status; }
    const QByteArray &contentType() const { return _contentType; }
    const QByteArray &body() const { return _body; }
    // Why the answer is malformed.
    const QString &fault() const { return _fault; }

private:
    enum class Framing { ToClose, Length, Chunked };
    enum class Step { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

    State fail(const QString &why);
    State advance();
    // One step of the answer: true when the next may go on with what is pending.
    bool readStep();
    bool readHeadStep();
    void readBodyStep();
    bool readChunkSize();
    bool readChunkData();
    bool readChunkEnd();
    bool readTrailerLine();
    bool readHead(qsizetype headEnd);
    bool readHeader(QByteArrayView line);
    bool appendBody(QByteArrayView bytes);
    // The next line of the chunked body, without its CR LF; false while it has not arrived.
    bool takeLine(QByteArray &line);
    // Where `end` starts in what is pending, or -1; a search goes on where the last one that
    // failed stopped, so that an answer arriving a byte at a time is not searched again whole.
    qsizetype find(QByteArrayView end);
    void consume(qsizetype bytes);

    State _state = State::Incomplete;
    Step _step = Step::Head;
    Framing _framing = Framing::ToClose;
    QByteArray _pending; // arrived and not yet read
    qsizetype _searchedUpTo = 0;
    qsizetype _remaining = 0; // of the body with a length, or of the current chunk
    int _status = 0;
    QByteArray _contentType;
    QByteArray _body;
    QString _fault;
    qsizetype _trailerBytes = 0;
    bool _lengthSeen = false;
};

} // namespace zemtal
