#include "decoder_inputs.h"

#include "core/customers/customer_requests.h"
#include "core/customers/people_service.h"
#include "core/devices/devices_service.h"
#include "core/journal/change_history_file.h"
#include "core/journal/known_terminals.h"
#include "core/journal/refill_position.h"
#include "core/journal/sync_journal_text.h"
#include "core/support/json_reader.h"
#include "core/validator/http.h"
#include "core/validator/http_answer_reader.h"
#include "core/validator/validator_config.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace zemtal::fuzzing {

namespace {

void require(bool holds, const char *property) {
    if (!holds)
        throw BrokenProperty{property};
}

HttpResponse jsonAnswer(int status, const QByteArray &body) {
    HttpResponse response;
    response.status = status;
    response.contentType = QByteArrayLiteral("application/json");
    response.body = body;
    return response;
}

// config.json: the program reads both lists from the same text.
void feedDeviceConfig(const QByteArray &input) {
    decodeDevices(input, DeviceList::Terminals);
    decodeDevices(input, DeviceList::Doors);
}

using JournalEdit = void (*)(QList<SyncRegister> &);

// What the program does to the journal between two stores, each after the ones before it.
const std::array<JournalEdit, 5> journalEdits{
    [](QList<SyncRegister> &) {},        // stored as read
    [](QList<SyncRegister> &registers) { // a customer change joins
        registers.append(
            SyncRegister{SyncAction::Add, {}, QStringLiteral("f1"), QStringLiteral("Fuzz")});
    },
    [](QList<SyncRegister> &registers) { // a terminal signs a change wherever it stands
        if (!registers.isEmpty())
            registers[registers.size() / 2].syncedDevices.append(7);
    },
    [](QList<SyncRegister> &registers) { // a change signed by all leaves: the oldest,
        if (!registers.isEmpty())
            registers.removeFirst();
    },
    [](QList<SyncRegister> &registers) { // or one wherever it stands
        if (!registers.isEmpty())
            registers.removeAt(registers.size() / 2);
    },
};

// The edits of the program, each stored, from these registers on; the journal's encoder keeps
// its last text and re-encodes only what changed, and its decoder answers that text from memory:
// both must give exactly what a fresh one gives.
void storeEveryEdit(SyncJournalText &journal, QList<SyncRegister> registers) {
    for (const JournalEdit edit : journalEdits) {
        edit(registers);
        const QByteArray text = journal.encode(registers);
        require(text == SyncJournalText().encode(registers),
                "the journal encodes differently from a fresh encoder");
        require(SyncJournalText().decode(text) == registers,
                "the encoded journal decodes to other registers");
        require(journal.decode(text) == registers,
                "the journal decodes its own text to other registers");
    }
}

// sync.json. A journal that can't be decoded is mended to its whole registers before the damage,
// which are then stored as the journal: those must be a journal like any other, and a journal
// that lost only its closing bracket (a copy cut short, a hand edit) must keep every register.
void feedSyncJournal(const QByteArray &input) {
    SyncJournalText journal;
    QList<SyncRegister> registers;
    try {
        registers = journal.decode(input);
    } catch (const DamagedJournalText &damage) {
        storeEveryEdit(journal, damage.wholeBefore);
        throw;
    }
    if (input.endsWith(']')) {
        try {
            SyncJournalText().decode(input.chopped(1));
            throw BrokenProperty{"a journal without its closing bracket decodes"};
        } catch (const DamagedJournalText &damage) {
            require(damage.wholeBefore == registers,
                    "a journal without its closing bracket loses registers");
        }
    }
    storeEveryEdit(journal, registers);
}

// The customer list decoded the plain way: the whole document first, then each element.
QList<User> wholeCustomerList(const QByteArray &text) {
    const auto list = parseJson(text);
    if (!list.is_array())
        throw std::runtime_error("not an array");
    QList<User> people;
    for (const auto &element : list)
        people.append(User::fromJson(element));
    return people;
}

bool sameCustomers(const QList<User> &first, const QList<User> &second) {
    return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                      [](const User &one, const User &other) {
                          return one.id == other.id && one.name == other.name;
                      });
}

// The customer list is decoded element by element as it streams in; it must take and refuse
// exactly what decoding the whole document takes and refuses.
void feedCustomerList(const QByteArray &input) {
    std::optional<QList<User>> whole;
    try {
        whole = wholeCustomerList(input);
    } catch (const std::exception &) {
        // Then the streamed decoding must refuse it too.
    }
    try {
        const QList<User> streamed = decodeCustomers(jsonAnswer(200, input));
        require(whole && sameCustomers(*whole, streamed),
                "the streamed customer list differs from the whole document's");
    } catch (const std::exception &) {
        require(!whole, "the streamed customer list refuses a list the whole document holds");
        throw;
    }
}

// A capture's answer: the picture's path when it succeeded; the console line of a failed one
// reads its message, and that line must come whatever the answer held.
void feedCaptureAnswer(const QByteArray &input) {
    try {
        describeFailure(jsonAnswer(500, input));
    } catch (const std::exception &error) {
        throw BrokenProperty{std::string("describing a failed answer threw: ") + error.what()};
    }
    capturedImagePath(jsonAnswer(200, input));
}

// The validator's /config answer: the gym's address, and the gym cut out of it.
void feedValidatorConfig(const QByteArray &input) {
    if (const std::optional<QString> gymUrl = usableGymUrl(input))
        gymIdentifier(*gymUrl);
}

// hikvision/refill.json: a position read must store as text that reads back the same.
void feedRefillPosition(const QByteArray &input) {
    const RefillPosition read = RefillPosition::fromJson(parseJson(input));
    const RefillPosition again =
        RefillPosition::fromJson(parseJson(QByteArray::fromStdString(read.toJson().dump())));
    require(again.terminal.id == read.terminal.id && again.terminal.ip == read.terminal.ip &&
                again.terminal.name == read.terminal.name && again.lastSentId == read.lastSentId &&
                again.sent == read.sent && again.total == read.total,
            "the stored refill position reads back otherwise");
}

// hikvision/history.jsonl: read line by line, whatever a line holds; a line read must store as
// text that reads back the same.
void feedChangeHistory(const QByteArray &input) {
    QByteArray text = input;
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    HistoryEntries entries(4);
    const HistoryLineCount count = applyHistoryLines(file, 1 << 20, entries);
    require(count.read + count.damaged <= input.count('\n') + 1,
            "more history lines counted than the text holds");
    for (const QByteArray &line : input.split('\n')) {
        std::optional<ChangeHistoryLine> read;
        try {
            read = ChangeHistoryLine::fromJson(parseJson(line.trimmed()));
        } catch (const std::exception &) {
            continue;
        }
        require(ChangeHistoryLine::fromJson(
                    parseJson(QByteArray::fromStdString(read->toJson().dump()))) == *read,
                "a stored history line reads back otherwise");
    }
}

// hikvision/known_terminals.json: what is recovered of a damaged file is never more than it
// holds, and of a whole one all it holds; the terminals read must store as text that reads
// back the same, and store again as the same text.
void feedKnownTerminals(const QByteArray &input) {
    const QList<KnownTerminal> recovered = recoverKnownTerminals(input);
    const QList<KnownTerminal> read = decodeKnownTerminals(input);
    require(recovered.size() == read.size(), "a whole file recovers otherwise than it reads");
    const QByteArray stored = encodeKnownTerminals(read);
    const QList<KnownTerminal> again = decodeKnownTerminals(stored);
    require(again.size() == read.size() &&
                std::equal(read.begin(), read.end(), again.begin(),
                           [](const KnownTerminal &first, const KnownTerminal &second) {
                               return first.terminal.id == second.terminal.id &&
                                      first.terminal.ip == second.terminal.ip &&
                                      first.terminal.name == second.terminal.name &&
                                      first.lastListed == second.lastListed;
                           }),
            "the stored known terminals read back otherwise");
    require(encodeKnownTerminals(again) == stored, "the known terminals store otherwise twice");
}

// A terminal's answer as its bytes arrive: read whole or in two pieces (where the first byte
// says), it reads the same, and the body stays within its bound.
void feedTerminalAnswer(const QByteArray &input) {
    HttpAnswerReader whole;
    whole.feed(input);
    whole.closed();
    HttpAnswerReader pieces;
    const qsizetype cut =
        input.isEmpty() ? 0 : static_cast<unsigned char>(input.at(0)) % input.size();
    pieces.feed(QByteArrayView(input).first(cut));
    pieces.feed(QByteArrayView(input).sliced(cut));
    pieces.closed();
    require(whole.state() == pieces.state() && whole.status() == pieces.status() &&
                whole.body() == pieces.body(),
            "an answer read in two pieces reads otherwise");
    require(whole.body().size() <= HttpAnswerReader::maxBodyBytes, "a body past its bound");
    require((whole.state() == HttpAnswerReader::State::Malformed) != whole.fault().isEmpty(),
            "a malformed answer without its fault, or a fault without one");
}

constexpr std::array<DecoderInput, 9> decoders{{
    {"device_config", feedDeviceConfig},
    {"sync_journal", feedSyncJournal},
    {"customer_list", feedCustomerList},
    {"capture_answer", feedCaptureAnswer},
    {"validator_config", feedValidatorConfig},
    {"refill_position", feedRefillPosition},
    {"change_history", feedChangeHistory},
    {"known_terminals", feedKnownTerminals},
    {"terminal_answer", feedTerminalAnswer},
}};

} // namespace

std::span<const DecoderInput> decoderInputs() {
    return decoders;
}

const DecoderInput *findDecoderInput(std::string_view name) {
    const auto *found =
        std::find_if(decoders.begin(), decoders.end(),
                     [name](const DecoderInput &decoder) { return decoder.name == name; });
    return found == decoders.end() ? nullptr : found;
}

} // namespace zemtal::fuzzing
