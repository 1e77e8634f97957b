#include "customer_generator.h"

#include "face_image.h"

#include <QDir>
#include <QFile>

#include <array>
#include <filesystem>

namespace zemtal::sim {

namespace {

// Six digits, as the panel's add form gives ids: the demo shows ids a gym could have made.
constexpr int firstId = 100'001;
// Distinct faces drawn; further customers share them through hard links, which keeps
// 50 000 customers to a few seconds of work.
constexpr int facesDrawn = 64;
constexpr int photoSide = 320;

const std::array<const char *, 20> firstNames{"Lucía",  "Mateo",   "Sofía", "Hugo",  "Martina",
                                              "Leo",    "Valeria", "Pablo", "Julia", "Daniel",
                                              "Paula",  "Álvaro",  "Emma",  "Diego", "Carmen",
                                              "Adrián", "Elena",   "Marco", "Irene", "Javier"};
const std::array<const char *, 20> surnames{
    "García", "Rodríguez", "González", "Fernández", "López",  "Martínez",  "Sánchez",
    "Pérez",  "Gómez",     "Martín",   "Jiménez",   "Ruiz",   "Hernández", "Díaz",
    "Moreno", "Muñoz",     "Álvarez",  "Romero",    "Alonso", "Navarro"};

// Spread over the lists so that neighbouring customers share neither surname.
QString generatedName(int index) {
    const auto n = static_cast<std::size_t>(index);
    const std::size_t count = surnames.size();
    return QString::fromUtf8(firstNames[n % firstNames.size()]) + QLatin1Char(' ') +
           QString::fromUtf8(surnames[(n * 7 + n / count) % count]) + QLatin1Char(' ') +
           QString::fromUtf8(surnames[(n * 13 + 5 + n / (count * count)) % count]);
}

void writePhoto(const QString &path, const QByteArray &jpeg) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(jpeg) != jpeg.size())
        throw StoreError("cannot write " + path.toStdString() + ": " +
                         file.errorString().toStdString());
}

void linkPhoto(const QString &from, const QString &to) {
    const std::filesystem::path source(from.toStdU16String());
    const std::filesystem::path target(to.toStdU16String());
    std::error_code error;
    std::filesystem::remove(target, error);
    std::filesystem::create_hard_link(source, target, error);
    if (error) // a file system without hard links: copy instead
        std::filesystem::copy_file(source, target,
                                   std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw StoreError("cannot write " + to.toStdString() + ": " + error.message());
}

} // namespace

int generateCustomers(CustomerStore &store, int count) {
    if (count <= 0)
        return 0;
    if (!QDir().mkpath(store.imagesDirectory()))
        throw StoreError("cannot create " + store.imagesDirectory().toStdString());
    QStringList drawn;
    QList<User> added;
    for (int index = 0; index < count; ++index) {
        const QString id = QString::number(firstId + index);
        if (store.contains(id))
            continue;
        const QString path = store.photoPath(id);
        if (drawn.size() < facesDrawn) {
            writePhoto(path, drawFaceJpeg(static_cast<quint32>(index + 1), photoSide));
            drawn.append(path);
        } else {
            linkPhoto(drawn[index % facesDrawn], path);
        }
        added.append(User{id, generatedName(index)});
    }
    if (!added.isEmpty())
        store.addCustomers(added);
    return static_cast<int>(added.size());
}

} // namespace zemtal::sim
