#include "shell/instance.h"

#include <QFileInfo>
#include <QLocalSocket>

#include "shell/main.h"

bool AnotherCopyRuns() {
    QLocalSocket probe;
    probe.connectToServer(QLatin1String(kInstanceName));
    const bool found = probe.waitForConnected(1000);
    probe.abort();
    return found;
}

QString DefaultApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}
