#pragma once
// Test fixtures: a temporary folder per test and a fresh embedded database
// file holding the empty fixed tables.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/connection.h"
#include "support/printing.h"  // texts print the same way in every test file

namespace testsupport {

// Writes `text` to `path`, making folders as needed.
void WriteFile(const QString& path, const QByteArray& text);

// Runs a statement on `db` and returns the first column of every row as text.
QStringList Column(platform::db::Connection& db, const QString& sql);
void Exec(platform::db::Connection& db, const QString& sql);
// The descending indexes of a table whose first key is NEWSID, read from
// the catalogue: what lets the news lists read the newest rows at once.
int NewestFirstIndexes(platform::db::Connection& db, const QString& table);

// A temporary folder that is removed after the test.
class TempDirTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString Path(const QString& rel) const { return tmp.filePath(rel); }
};

// A fresh database file made for each test, connected on `db`.
class DatabaseTest : public TempDirTest {
protected:
    void SetUp() override;
    // Runs a statement and returns the first column of every row as text.
    QStringList Column(const QString& sql);
    void Exec(const QString& sql);

    QString dbPath;
    platform::db::Connection db;
};

}  // namespace testsupport
