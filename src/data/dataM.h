#pragma once
// The data module: the program's one database connection and the reading of
// Data.ini beside the executable.

#include <QString>

#include "platform/db/connection.h"

class TfrmDataM {
public:
    // `homeDir` is the executable's folder; empty means the running
    // program's own folder.
    explicit TfrmDataM(const QString& homeDir = QString());

    // Reads Data.ini and connects. A connection that is open already is left
    // as it is; every failure is dropped (the program runs on without a
    // database and the next show of the main window tries again).
    void OpenDatabase();

    const QString& HomeDir() const { return homeDir_; }

    platform::db::Connection ZConnection1;

private:
    QString homeDir_;
};

extern TfrmDataM* frmDataM;
