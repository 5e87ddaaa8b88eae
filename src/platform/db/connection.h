#pragma once
// The database connection and query objects over the Firebird 3 OO API.
//
// One Connection is shared by the whole program. Statements are SQL text
// with ":name" parameters; each statement runs in a transaction of its own
// that is committed at once (auto-commit), unless the connection has an
// explicit transaction open (StartTransaction, or the Transaction guard):
// then every statement runs in it, and they are kept or undone together.
//
// A value is passed to the engine as it is or refused with DbError, never
// altered: a text longer than the engine takes (kMaxTextParamBytes of
// UTF-8) or than its column, an integer outside its column's range, a
// date outside the engine's years. A query that opens a result
// reads every row at once, so statements never stay prepared between calls
// (Firebird will not drop a table that a live statement still uses).

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform::db {

// Every failure of the layer, with Firebird's own message text.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The protocol name that selects this layer.
inline constexpr const char* kProtocol = "firebird-1.5";

// The longest text parameter the engine takes, in bytes of UTF-8.
inline constexpr int kMaxTextParamBytes = 32765;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Settings, applied at the next Connect. An empty host means the
    // embedded engine opens the file itself; a host reaches that server.
    QString Protocol;
    QString HostName;
    int Port = 0;
    QString Database;
    QString User;
    QString Password;

    // Does nothing when already connected. Throws DbError on failure.
    void Connect();
    void Disconnect();
    bool Connected() const;

    // Firebird's connection string for the current settings.
    QString ConnectionString() const;

    // An explicit transaction: until Commit or Rollback every statement of
    // the connection runs in it. Throws DbError when one is open already or
    // the connection is closed. Disconnect rolls an open one back.
    void StartTransaction();
    void Commit();    // throws DbError when none is open or the commit fails
    void Rollback();  // does nothing when none is open
    bool InTransaction() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Starts a transaction and rolls it back when it goes out of scope without
// Commit, so a step that fails half-way leaves nothing of itself behind.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// Shuts the client and the embedded engine down (every attachment must be
// closed first). Used once, as the program ends.
void ShutdownEngine();

// Creates a new, empty database file with the embedded engine (UTF8, 16 KB
// pages). Throws DbError when the file exists or cannot be made.
void CreateDatabaseFile(const QString& path, const QString& user, const QString& password);

class Field {
public:
    Field() = default;
    explicit Field(QVariant v) : value_(std::move(v)) {}
    bool IsNull() const { return value_.isNull(); }
    QString AsString() const;
    qint64 AsInteger() const;  // 0 for null or text that is not a number
    QDate AsDate() const;
    const QVariant& Value() const { return value_; }

private:
    QVariant value_;
};

class Param {
public:
    void SetString(const QString& v) { value_ = v; }
    void SetInteger(qint64 v) { value_ = QVariant::fromValue(v); }
    void SetDate(const QDate& v) { value_ = v; }
    void SetNull() { value_ = QVariant(); }
    const QVariant& Value() const { return value_; }

private:
    QVariant value_;
};

// Rewrites ":name" parameters to "?" (text inside quotes is left alone) and
// lists the names in the order they stand; a name may occur more than once.
QString RewriteParameters(const QString& sql, QStringList* names);

class Query {
public:
    explicit Query(Connection& connection);

    void SetSQL(const QString& sql);
    const QString& SQL() const { return sql_; }

    // Throws DbError when the text holds no parameter of that name.
    Param& ParamByName(const QString& name);

    // Runs a statement that returns rows and reads them all.
    void Open();
    void Close();
    bool Active() const { return active_; }
    bool Eof() const { return !active_ || row_ >= rows_.size(); }
    void Next() { if (!Eof()) ++row_; }
    void First() { row_ = 0; }
    int RecordCount() const { return active_ ? int(rows_.size()) : 0; }
    int FieldCount() const { return int(fieldNames_.size()); }
    // In the result's column order ("select *" gives the table's order).
    Field Fields(int index) const;
    // Throws DbError for an unknown name; names compare without case.
    Field FieldByName(const QString& name) const;

    // Runs a statement without a result. Returns the rows it changed.
    int ExecSQL();

private:
    int Run(bool wantRows);

    Connection& conn_;
    QString sql_;
    QString rewritten_;
    QStringList paramOrder_;             // one entry per "?"
    QStringList paramNames_;             // distinct, upper case
    std::vector<Param> params_;          // parallel to paramNames_
    bool active_ = false;
    std::vector<QString> fieldNames_;
    std::vector<std::vector<QVariant>> rows_;
    size_t row_ = 0;
};

}  // namespace platform::db
