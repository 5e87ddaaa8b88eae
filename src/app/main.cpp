// Program start. For now: open the database named by Data.ini beside the
// executable and report whether the connection came up.

#include <QApplication>
#include <cstdio>

#include "data/dataM.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marlune"));
    TfrmDataM dataModule;
    frmDataM = &dataModule;
    dataModule.OpenDatabase();
    const bool up = dataModule.ZConnection1.Connected();
    std::printf("Marlune: database %s\n", up ? "connected" : "not connected");
    return up ? 0 : 1;
}
