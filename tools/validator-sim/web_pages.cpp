#include "web_pages.h"

namespace zemtal::sim {

namespace {

// Long lists stop here: the page is for a glance, not for 50 000 rows.
constexpr qsizetype rowsShown = 500;

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

QString page(const QString &title, const QString &gym, const QString &content) {
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>body{background:#000;color:#fff;font-family:sans-serif;margin:24px}"
               "h1,h2{color:#ffb300;font-weight:300}table{border-collapse:collapse;margin-bottom:"
               "24px}"
               "td,th{border-bottom:1px solid #333;padding:4px 16px;text-align:left}"
               ".note{color:#999}</style></head><body><h1>%1</h1>"
               "<p class=\"note\">Gimnasio: %2 &middot; validador simulado</p>%3</body></html>")
        .arg(escaped(title), escaped(gym.isEmpty() ? QStringLiteral("(sin indicar)") : gym),
             content);
}

QString customerTable(const QList<User> &customers) {
    if (customers.isEmpty())
        return QStringLiteral("<p class=\"note\">Ninguno.</p>");
    QString rows;
    for (qsizetype i = 0; i < customers.size() && i < rowsShown; ++i)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(escaped(customers[i].id), escaped(customers[i].name));
    QString table =
        QStringLiteral("<table><tr><th>Id</th><th>Nombre</th></tr>%1</table>").arg(rows);
    if (customers.size() > rowsShown)
        table +=
            QStringLiteral("<p class=\"note\">y %1 más.</p>").arg(customers.size() - rowsShown);
    return table;
}

QString deviceTable(const QList<Device> &devices) {
    QString rows;
    for (const Device &device : devices)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(device.id)
                    .arg(escaped(device.name), escaped(device.ip));
    return QStringLiteral("<table><tr><th>Id</th><th>Nombre</th><th>Dirección</th></tr>%1</table>")
        .arg(rows);
}

} // namespace

QByteArray clientsPage(const CustomerStore &store, const QString &gym) {
    const QString content = QStringLiteral("<h2>Clientes (%1)</h2>").arg(store.customers().size()) +
                            customerTable(store.customers());
    return page(QStringLiteral("Clientes"), gym, content).toUtf8();
}

QByteArray adminPage(const CustomerStore &store, const SimConfig &config, const QString &gym) {
    QString content;
    if (!config.problem.isEmpty())
        content += QStringLiteral("<p class=\"note\">%1</p>").arg(escaped(config.problem));
    content += QStringLiteral("<h2>Terminales</h2>") + deviceTable(config.terminals);
    for (const Device &terminal : config.terminals) {
        const QList<User> members = store.terminalCustomers(terminal.id);
        content += QStringLiteral("<h2>Clientes en %1 (%2)</h2>")
                       .arg(escaped(terminal.name))
                       .arg(members.size()) +
                   customerTable(members);
    }
    content += QStringLiteral("<h2>Puertas</h2>") + deviceTable(config.doors);
    return page(QStringLiteral("Administración"), gym, content).toUtf8();
}

} // namespace zemtal::sim
