#include "platform/platform.h"

#include <QProcess>

#include <windows.h>

namespace zemtal::platform {

QString documentsPath() {
    return qEnvironmentVariable("USERPROFILE") + QStringLiteral("\\Documents");
}

QChar pathSeparator() { return QLatin1Char('\\'); }

QString validatorExecutableName() { return QStringLiteral("ZemtalHikvisionServer.exe"); }

QString updateDownloadPath() { return QStringLiteral("/validator/ZemtalHikvisionServerWindows"); }

bool startDetached(const QString &program, const QString &workingDirectory) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workingDirectory);
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags |= CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW | DETACHED_PROCESS;
        args->inheritHandles = FALSE;
    });
    return process.startDetached();
}

QCoro::Task<std::optional<int>> terminateByImageName(QString imageName) {
    return runForExitStatus(QStringLiteral("taskkill"),
                        {QStringLiteral("/IM"), imageName, QStringLiteral("/F")});
}

QCoro::Task<std::optional<int>> grantReadExecute(QString path) {
    return runForExitStatus(QStringLiteral("icacls"),
                        {path, QStringLiteral("/grant"),
                         qEnvironmentVariable("USERNAME") + QStringLiteral(":RX")});
}

QString pingProgram() { return QStringLiteral("ping"); }

QStringList pingArguments(const QString &address) {
    return {QStringLiteral("-n"), QStringLiteral("5"), address};
}

} // namespace zemtal::platform
