// Every input kept for the fuzzers, fed to its decoder exactly as its fuzzer feeds it: each is
// decoded or refused with a std::exception, and the properties of decoder_inputs.cpp hold.

#include "decoder_inputs.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <exception>

using zemtal::fuzzing::BrokenProperty;
using zemtal::fuzzing::decoderInputs;
using zemtal::fuzzing::findDecoderInput;

namespace {

QDir corpus() {
    return QDir(QStringLiteral(ZEMTAL_FUZZ_CORPUS));
}

QStringList decoderFolders() {
    return corpus().entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class DecoderCorpus : public QObject {
    Q_OBJECT

private slots:
    // An input can't sit where nothing replays it, nor a decoder go without inputs.
    void everyDecoderHasAFolderOfInputsAndNoFolderLacksADecoder() {
        QSet<QString> decoders;
        for (const auto &decoder : decoderInputs())
            decoders.insert(QString::fromLatin1(decoder.name));
        const QStringList folders = decoderFolders();
        QCOMPARE(QSet<QString>(folders.begin(), folders.end()), decoders);
        for (const QString &folder : folders)
            QVERIFY2(!QDir(corpus().filePath(folder)).isEmpty(QDir::Files), qPrintable(folder));
    }

    void everyInputIsDecodedOrRefused_data() {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("path");
        for (const QString &decoder : decoderFolders()) {
            const QDir folder(corpus().filePath(decoder));
            for (const QString &file : folder.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s/%s", qPrintable(decoder), qPrintable(file))
                    << decoder << folder.filePath(file);
        }
    }

    void everyInputIsDecodedOrRefused() {
        QFETCH(QString, decoder);
        QFETCH(QString, path);
        const auto *input = findDecoderInput(decoder.toStdString());
        QVERIFY(input);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        const QByteArray text = file.readAll();
        try {
            input->feed(text);
        } catch (const std::exception &) {
            // Refused, as bad input should be.
        } catch (const BrokenProperty &broken) {
            QFAIL(broken.what.c_str());
        }
    }
};

ZEMTAL_TEST_GUILESS_MAIN(DecoderCorpus)
#include "tst_decoder_corpus.moc"
