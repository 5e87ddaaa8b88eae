/*
 * Wraps the Firebird object interface as Connection, Transaction and Query. A Connection holds one
 * attachment and at most one explicit transaction under a recursive mutex. Query rewrites :name
 * markers to ?, and Run prepares the statement, builds an input message from the parameter values,
 * and either reads every row into memory or executes. Outside an explicit transaction, each Run
 * starts its own transaction and commits it, or rolls it back on failure. Every engine call passes
 * through Guarded, which holds off end signals, clears errno and turns FbException into DbError;
 * Connect must succeed before any query runs.
 */
#include "platform/db/connection.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>

using namespace Firebird;

namespace platform::db {

namespace {

// Dialect 3 is used both when a database is created and when statements are prepared, so the two
// agree.
constexpr unsigned kDialect = 3;
constexpr unsigned kUtf8CharSet = 4;  // Firebird's id of UTF8

IMaster* Master() {
    // The master interface is fetched once, on first use, and then shared by every caller.
    static IMaster* master = fb_get_master_interface();
    return master;
}

QString FormatStatus(IStatus* status) {
    // The engine formats the status into this fixed 2048-byte buffer.
    char buf[2048];
    Master()->getUtilInterface()->formatStatus(buf, sizeof buf, status);
    return QString::fromUtf8(buf);
}

// One status object per call; FbException is turned into DbError.
class Status {
public:
    // Each Status takes a fresh status object from the master and disposes of it in its
    // destructor.
    Status() : raw_(Master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    // Overloading & lets engine calls be written as f(&st) and receive the throwing wrapper
    // instead of the raw status.
    ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    IStatus* raw_;
    ThrowStatusWrapper wrapper_;
};

// Whenever the engine opens one of its shared files (lock table, monitoring
// data, trace) it repeats the file's fstat for as long as errno reads
// "interrupted", without looking at what fstat returned. errno is left as
// the thread's last failed system call set it: after a signal has woken the
// event loop's poll it reads "interrupted" until something fails otherwise,
// and the engine then spins for good, at the latest at detach, where it
// opens its monitoring file once more. So every entry into the engine starts
// with errno clear, and the end signals are held off the calling thread
// until it is back, so that none interrupts a system call of the engine's
// half-way (a signal held off here goes to another thread, or waits). The
// engine's own threads, started inside such a call, keep them held off.
class EngineCall {
public:
    EngineCall() {
        sigset_t endSignals;
        sigemptyset(&endSignals);
        sigaddset(&endSignals, SIGTERM);
        sigaddset(&endSignals, SIGINT);
        // Blocks SIGTERM and SIGINT on this thread and keeps the previous mask in saved_.
        pthread_sigmask(SIG_BLOCK, &endSignals, &saved_);
        errno = 0;
    }
    // Restores exactly the mask from before the call, so nested EngineCalls unwind correctly.
    ~EngineCall() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

private:
    sigset_t saved_;
};

// Every call into the engine goes through here.
template <typename F>
auto Guarded(F&& f) -> decltype(f()) {
    // The guard lives until f returns or throws, so the mask is restored on both paths.
    EngineCall call;
    try {
        return f();
    } catch (const FbException& e) {
        // Only engine exceptions are converted; a DbError thrown inside f, for example by
        // BuildInput, passes through unchanged.
        throw DbError(FormatStatus(e.getStatus()));
    }
}

// Clears the pointer after releasing it, so a later cleanup path cannot release the same object
// twice.
template <typename T>
void Release(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

QByteArray Dpb(ThrowStatusWrapper* st, const QString& user, const QString& password, bool embedded,
               bool creating) {
    IXpbBuilder* dpb = Master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    // Marks the file name as UTF-8, which matches the toUtf8() conversion of the path and
    // connection string.
    dpb->insertTag(st, isc_dpb_utf8_filename);
    // An empty user or password is left out of the block entirely rather than sent as an empty
    // string.
    if (!user.isEmpty()) dpb->insertString(st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty()) dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
    // Without a host the file is opened by the engine inside this process.
    if (embedded) dpb->insertString(st, isc_dpb_config, "Providers=Engine12");
    if (creating) {
        // Page size, character set and dialect are set only when a file is created; attaching to
        // an existing file leaves them as stored.
        dpb->insertInt(st, isc_dpb_page_size, 16384);
        dpb->insertString(st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(st, isc_dpb_sql_dialect, kDialect);
    }
    // The bytes are copied out before dispose() frees the builder that owns them.
    QByteArray out(reinterpret_cast<const char*>(dpb->getBuffer(st)), int(dpb->getBufferLength(st)));
    dpb->dispose();
    return out;
}

}  // namespace

struct Connection::Impl {
    // Recursive because Disconnect calls Rollback while still holding the lock.
    std::recursive_mutex mutex;
    IAttachment* attachment = nullptr;
    ITransaction* transaction = nullptr;  // the explicit one, if open
};

// Protocol starts as kProtocol, the only value Connect accepts.
Connection::Connection() : Protocol(QString::fromLatin1(kProtocol)), impl_(std::make_unique<Impl>()) {}

// A destructor must not throw, so failures during disconnect are dropped here.
Connection::~Connection() {
    try {
        Disconnect();
    } catch (...) {
    }
}

bool Connection::Connected() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->attachment != nullptr;
}

QString Connection::ConnectionString() const {
    if (HostName.isEmpty()) return Database;
    // HostName "db", Port 3050 and Database "/d/x.fdb" give "db/3050:/d/x.fdb"; with Port 0 this
    // becomes "db:/d/x.fdb", and with no host it is the file path alone.
    if (Port != 0) return HostName + QLatin1Char('/') + QString::number(Port) + QLatin1Char(':') + Database;
    return HostName + QLatin1Char(':') + Database;
}

void Connection::Connect() {
    std::lock_guard lock(impl_->mutex);
    // Connecting again while already attached does nothing.
    if (impl_->attachment) return;
    if (Protocol != QLatin1String(kProtocol))
        throw DbError(QStringLiteral("unknown database protocol \"%1\"").arg(Protocol));
    if (Database.isEmpty()) throw DbError(QStringLiteral("no database file given"));
    Guarded([&] {
        Status st;
        // An empty HostName selects the embedded engine.
        const QByteArray dpb = Dpb(&st, User, Password, HostName.isEmpty(), false);
        IProvider* prov = Master()->getDispatcher();
        try {
            impl_->attachment = prov->attachDatabase(&st, ConnectionString().toUtf8().constData(),
                                                     unsigned(dpb.size()),
                                                     reinterpret_cast<const unsigned char*>(dpb.constData()));
        } catch (...) {
            // The provider is released on both the failure path and the success path below.
            prov->release();
            throw;
        }
        prov->release();
    });
}

void Connection::Disconnect() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->attachment) return;
    try {
        // An open explicit transaction is undone before detaching, and a failure there does not
        // stop the detach.
        Rollback();
    } catch (const DbError&) {
    }
    IAttachment* att = impl_->attachment;
    // The attachment pointer is cleared before detaching, so the connection reads as disconnected
    // even when detach fails and the handle is only released.
    impl_->attachment = nullptr;
    Guarded([&] {
        Status st;
        try {
            att->detach(&st);  // releases on success
        } catch (...) {
            att->release();
            throw;
        }
    });
}

void Connection::StartTransaction() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->attachment) throw DbError(QStringLiteral("the database is not connected"));
    // Only one explicit transaction at a time is allowed; nesting is refused rather than joined.
    if (impl_->transaction) throw DbError(QStringLiteral("a transaction is open already"));
    Guarded([&] {
        Status st;
        impl_->transaction = impl_->attachment->startTransaction(&st, 0, nullptr);
    });
}

void Connection::Commit() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->transaction) throw DbError(QStringLiteral("no transaction is open"));
    ITransaction* tra = impl_->transaction;
    // The transaction pointer is cleared first, so after a failed commit the connection no longer
    // reports an open transaction.
    impl_->transaction = nullptr;
    Guarded([&] {
        Status st;
        try {
            tra->commit(&st);  // releases on success
        } catch (...) {
            // What could not be committed is undone.
            try {
                Status rb;
                // A rollback that also fails leaves only the handle to release before the original
                // error is rethrown.
                tra->rollback(&rb);
            } catch (...) {
                tra->release();
            }
            throw;
        }
    });
}

void Connection::Rollback() {
    std::lock_guard lock(impl_->mutex);
    // Rolling back with no open transaction is a no-op, which lets Disconnect and ~Transaction
    // call it freely.
    if (!impl_->transaction) return;
    ITransaction* tra = impl_->transaction;
    impl_->transaction = nullptr;
    Guarded([&] {
        Status st;
        try {
            tra->rollback(&st);
        } catch (...) {
            tra->release();
            throw;
        }
    });
}

bool Connection::InTransaction() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->transaction != nullptr;
}

Transaction::Transaction(Connection& connection) : conn_(connection) { conn_.StartTransaction(); }

// A Transaction that was never committed is rolled back when it goes out of scope, with errors
// swallowed.
Transaction::~Transaction() {
    if (done_) return;
    try {
        conn_.Rollback();
    } catch (...) {
    }
}

void Transaction::Commit() {
    // done_ is set before the commit, so even if Commit throws, the destructor leaves the
    // connection alone; Commit has already undone what failed.
    done_ = true;
    conn_.Commit();
}

void ShutdownEngine() {
    // Runs through Guarded, so the engine shutdown also starts with errno clear and the end
    // signals held off.
    Guarded([] { fb_shutdown(0, fb_shutrsn_app_stopped); });
}

void CreateDatabaseFile(const QString& path, const QString& user, const QString& password) {
    // An existing file is refused instead of being overwritten.
    if (QFileInfo::exists(path)) throw DbError(QStringLiteral("the file \"%1\" exists already").arg(path));
    Guarded([&] {
        Status st;
        // The file is always created by the embedded engine, with the creation-only settings in
        // the parameter block.
        const QByteArray dpb = Dpb(&st, user, password, true, true);
        IProvider* prov = Master()->getDispatcher();
        IAttachment* att = nullptr;
        try {
            att = prov->createDatabase(&st, path.toUtf8().constData(), unsigned(dpb.size()),
                                       reinterpret_cast<const unsigned char*>(dpb.constData()));
            // The new database is detached at once; callers attach to it later through Connect.
            att->detach(&st);
        } catch (...) {
            if (att) att->release();
            prov->release();
            throw;
        }
        prov->release();
    });
}

// ---- fields and parameters -------------------------------------------------

QString Field::AsString() const {
    // A null value reads as an empty string.
    if (value_.isNull()) return QString();
    // Dates are written as two-digit month, two-digit day and four-digit year, separated by
    // dashes.
    if (value_.typeId() == QMetaType::QDate) return value_.toDate().toString(QStringLiteral("MM-dd-yyyy"));
    return value_.toString();
}

qint64 Field::AsInteger() const {
    if (value_.isNull()) return 0;
    bool ok = false;
    const qint64 v = value_.toString().trimmed().toLongLong(&ok);
    return ok ? v : qint64(value_.toDouble());
}

QDate Field::AsDate() const {
    // A timestamp gives its date part; any other type gives an invalid QDate.
    if (value_.typeId() == QMetaType::QDate) return value_.toDate();
    if (value_.typeId() == QMetaType::QDateTime) return value_.toDateTime().date();
    return QDate();
}

// "delete from ITEM where WEBNAME = :name" becomes "delete from ITEM where WEBNAME = ?" and
// appends "name" to names; every occurrence is appended, repeats included.
QString RewriteParameters(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside a quoted literal or identifier, everything is copied unchanged until the same
        // quote character appears again, so ':x' inside quotes stays as it is.
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        auto isNameChar = [](QChar ch) {
            return (ch.unicode() < 128 && ch.isLetterOrNumber()) || ch == QLatin1Char('_');
        };
        // A colon counts as a marker only when an ASCII letter, digit or underscore follows it.
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            // Moves the index to the last name character, so the loop's ++i continues right after
            // the name.
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// ---- queries ---------------------------------------------------------------

Query::Query(Connection& connection) : conn_(connection) {}

void Query::SetSQL(const QString& sql) {
    Close();
    sql_ = sql;
    paramOrder_.clear();
    // paramOrder_ keeps one entry per marker in the order they appear, which is the order of the ?
    // placeholders.
    rewritten_ = RewriteParameters(sql, &paramOrder_);
    paramNames_.clear();
    params_.clear();
    for (const QString& n : paramOrder_) {
        const QString up = n.toUpper();
        // Names are kept once each, compared case-insensitively, so :a and :A share one Param that
        // is bound at both places.
        if (!paramNames_.contains(up)) {
            paramNames_.append(up);
            params_.emplace_back();
        }
    }
}

Param& Query::ParamByName(const QString& name) {
    // Names are looked up case-insensitively; an unknown name throws instead of creating a
    // parameter.
    const qsizetype i = paramNames_.indexOf(name.toUpper());
    if (i < 0) throw DbError(QStringLiteral("no parameter named \"%1\"").arg(name));
    return params_[size_t(i)];
}

void Query::Close() {
    active_ = false;
    fieldNames_.clear();
    rows_.clear();
    row_ = 0;
}

Field Query::Fields(int index) const {
    // Throws when the query was not opened or when there is no current row.
    if (!active_ || Eof()) throw DbError(QStringLiteral("no current row"));
    if (index < 0 || index >= FieldCount())
        throw DbError(QStringLiteral("no field at position %1").arg(index));
    return Field(rows_[row_][size_t(index)]);
}

Field Query::FieldByName(const QString& name) const {
    // Column names match case-insensitively, and the first match wins when two columns share a
    // name.
    for (int i = 0; i < FieldCount(); ++i) {
        if (fieldNames_[size_t(i)].compare(name, Qt::CaseInsensitive) == 0) return Fields(i);
    }
    throw DbError(QStringLiteral("no field named \"%1\"").arg(name));
}

void Query::Open() {
    Close();
    Run(true);
    // active_ is set only after Run returns, so a failed Open leaves the query closed.
    active_ = true;
}

int Query::ExecSQL() {
    Close();
    // Returns the affected-row count; a SELECT run this way is fetched through and its rows are
    // discarded.
    return Run(false);
}

namespace {

// The input message is built from the values given, not from the
// statement's own description; Firebird converts each value to the type the
// statement expects (text to integer, integer to text, and so on).
struct InputMessage {
    IMessageMetadata* meta = nullptr;
    std::vector<unsigned char> buffer;
    ~InputMessage() { Release(meta); }
};

void BuildInput(ThrowStatusWrapper* st, const std::vector<const QVariant*>& values, InputMessage& msg) {
    const unsigned n = unsigned(values.size());
    IMetadataBuilder* b = Master()->getMetadataBuilder(st, n);
    std::vector<QByteArray> texts(n);
    try {
        for (unsigned i = 0; i < n; ++i) {
            const QVariant& v = *values[i];
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                // The +1 marks the field as nullable, which lets a null indicator be written for
                // it.
                b->setType(st, i, SQL_INT64 + 1);
                b->setLength(st, i, sizeof(ISC_INT64));
                b->setScale(st, i, 0);
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                // Only valid dates in the years 1 to 9999 are accepted.
                if (!d.isValid() || d.year() < 1 || d.year() > 9999)
                    throw DbError(QStringLiteral("the date %1 is outside the database's years 1 to 9999")
                                      .arg(d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(invalid)")));
                b->setType(st, i, SQL_TYPE_DATE + 1);
                b->setLength(st, i, sizeof(ISC_DATE));
                break;
            }
            default:
                texts[i] = v.isNull() ? QByteArray() : v.toString().toUtf8();
                // The message holds a text's length in 16 bits and the engine
                // takes less than that: a longer text is refused, never cut.
                if (texts[i].size() > kMaxTextParamBytes)
                    throw DbError(QStringLiteral("a text of %1 bytes is longer than the database takes (%2)")
                                      .arg(texts[i].size())
                                      .arg(kMaxTextParamBytes));
                b->setType(st, i, SQL_VARYING + 1);
                b->setCharSet(st, i, kUtf8CharSet);
                // An empty or null text still gets a field at least one byte long.
                b->setLength(st, i, unsigned(std::max<qsizetype>(texts[i].size(), 1)));
                break;
            }
        }
        msg.meta = b->getMetadata(st);
    } catch (...) {
        b->release();
        throw;
    }
    b->release();
    // The buffer is zero-filled to the length the metadata gives, and every offset below points
    // into it.
    msg.buffer.assign(msg.meta->getMessageLength(st), 0);
    unsigned char* buf = msg.buffer.data();
    for (unsigned i = 0; i < n; ++i) {
        const QVariant& v = *values[i];
        auto* nullInd = reinterpret_cast<short*>(buf + msg.meta->getNullOffset(st, i));
        unsigned char* p = buf + msg.meta->getOffset(st, i);
        if (v.isNull()) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: {
            const ISC_INT64 x = v.toLongLong();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            const ISC_DATE x = Master()->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()),
                                                                         unsigned(d.day()));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        default: {
            // Sizes were checked against kMaxTextParamBytes above, so the cast to 16 bits keeps
            // the length; "abc" is written as length 3 followed by its 3 bytes.
            const auto len = static_cast<unsigned short>(texts[i].size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, texts[i].constData(), len);
            break;
        }
        }
    }
}

QString ReadBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, ISC_QUAD* id) {
    IBlob* blob = att->openBlob(st, tra, id, 0, nullptr);
    QByteArray data;
    char chunk[16384];
    unsigned got = 0;
    try {
        for (;;) {
            // Reads in 16 KiB pieces; RESULT_SEGMENT means the piece was only part of a longer
            // segment, so reading continues, and any other result ends the loop.
            const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
                data.append(chunk, int(got));
                continue;
            }
            break;
        }
        blob->close(st);
    } catch (...) {
        blob->release();
        throw;
    }
    // The whole blob is decoded as UTF-8 text.
    return QString::fromUtf8(data);
}

QVariant ReadColumn(ThrowStatusWrapper* st, IMessageMetadata* meta, unsigned i, const unsigned char* buf,
                    IAttachment* att, ITransaction* tra) {
    // A nonzero null indicator yields an invalid QVariant, which Field treats as null.
    if (*reinterpret_cast<const short*>(buf + meta->getNullOffset(st, i)) != 0) return QVariant();
    const unsigned char* p = buf + meta->getOffset(st, i);
    // Clearing the low bit drops the nullable flag, so nullable and non-nullable columns match the
    // same case.
    const unsigned type = meta->getType(st, i) & ~1u;
    const int scale = meta->getScale(st, i);
    IUtil* util = Master()->getUtilInterface();
    // With scale -2, a raw 12345 becomes the double 123.45; a scale of 0 or more returns the raw
    // integer unchanged.
    auto scaled = [scale](qint64 raw) -> QVariant {
        if (scale >= 0) return QVariant::fromValue(raw);
        double v = double(raw);
        for (int s = 0; s < -scale; ++s) v /= 10.0;
        return v;
    };
    switch (type) {
    case SQL_TEXT: {
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), int(meta->getLength(st, i)));
        // Fixed-length text comes padded with blanks.
        qsizetype end = s.size();
        while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
        // Trailing blanks are stripped, so "abc  " becomes "abc".
        return s.left(end);
    }
    case SQL_VARYING: {
        unsigned short len = 0;
        std::memcpy(&len, p, sizeof len);
        return QString::fromUtf8(reinterpret_cast<const char*>(p + sizeof len), len);
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, p, sizeof v);
        return scaled(v);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return double(v);
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_BOOLEAN:
        return bool(*p);
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, p, sizeof v);
        unsigned y, m, d;
        util->decodeDate(v, &y, &m, &d);
        return QDate(int(y), int(m), int(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, p, sizeof v);
        unsigned h, mi, s, frac;
        util->decodeTime(v, &h, &mi, &s, &frac);
        // Time fractions count ten-thousandths of a second, so dividing by 10 gives milliseconds:
        // 12345 becomes 1234 ms.
        return QTime(int(h), int(mi), int(s), int(frac / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, sizeof v);
        unsigned y, m, d, h, mi, s, frac;
        util->decodeDate(v.timestamp_date, &y, &m, &d);
        util->decodeTime(v.timestamp_time, &h, &mi, &s, &frac);
        return QDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return ReadBlob(st, att, tra, &id);
    }
    default:
        // Any type not listed above reads as null.
        return QVariant();
    }
}

}  // namespace

int Query::Run(bool wantRows) {
    Connection::Impl& c = conn_.impl();
    // The lock is held for the whole statement, so the explicit transaction cannot start or end
    // while the statement runs.
    std::lock_guard lock(c.mutex);
    if (!c.attachment) throw DbError(QStringLiteral("the database is not connected"));

    std::vector<const QVariant*> values;
    values.reserve(size_t(paramOrder_.size()));
    // One value pointer per marker in marker order, so a name used twice passes its value twice.
    for (const QString& n : paramOrder_)
        values.push_back(&params_[size_t(paramNames_.indexOf(n.toUpper()))].Value());

    return Guarded([&]() -> int {
        Status st;
        IAttachment* att = c.attachment;
        // Inside an explicit transaction the statement is one of its steps;
        // a failing statement is undone by the engine on its own.
        ITransaction* const explicitTra = c.transaction;
        // Without an explicit transaction, the statement gets its own, which it commits below or
        // rolls back on failure.
        ITransaction* tra = explicitTra ? explicitTra : att->startTransaction(&st, 0, nullptr);
        IStatement* stmt = nullptr;
        IMessageMetadata* outMeta = nullptr;
        IResultSet* rs = nullptr;
        int affected = 0;
        try {
            stmt = att->prepare(&st, tra, 0, rewritten_.toUtf8().constData(), kDialect,
                                IStatement::PREPARE_PREFETCH_METADATA);
            InputMessage in;
            BuildInput(&st, values, in);
            outMeta = stmt->getOutputMetadata(&st);
            const unsigned cols = outMeta->getCount(&st);
            // Only SELECT statements open a cursor; every other statement goes through execute.
            const bool isSelect = stmt->getType(&st) == isc_info_sql_stmt_select ||
                                  stmt->getType(&st) == isc_info_sql_stmt_select_for_upd;
            if (isSelect) {
                if (wantRows) {
                    for (unsigned i = 0; i < cols; ++i) {
                        const char* alias = outMeta->getAlias(&st, i);
                        // A column is named by its alias when it has one, and otherwise by its
                        // field name.
                        fieldNames_.push_back(QString::fromUtf8(alias && *alias ? alias : outMeta->getField(&st, i)));
                    }
                }
                rs = stmt->openCursor(&st, tra, in.meta, in.buffer.data(), outMeta, 0);
                std::vector<unsigned char> row(outMeta->getMessageLength(&st));
                while (rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK) {
                    // When rows are not wanted, the cursor is still fetched to the end, but
                    // nothing is kept.
                    if (!wantRows) continue;
                    std::vector<QVariant> r;
                    r.reserve(cols);
                    for (unsigned i = 0; i < cols; ++i) r.push_back(ReadColumn(&st, outMeta, i, row.data(), att, tra));
                    rows_.push_back(std::move(r));
                }
                rs->close(&st);
                rs = nullptr;
            } else {
                // A non-select statement that has outputs, such as one with RETURNING, yields
                // exactly one row.
                std::vector<unsigned char> out(cols ? outMeta->getMessageLength(&st) : 0);
                stmt->execute(&st, tra, in.meta, in.buffer.data(), cols ? outMeta : nullptr,
                              cols ? out.data() : nullptr);
                if (wantRows && cols) {
                    std::vector<QVariant> r;
                    for (unsigned i = 0; i < cols; ++i) {
                        fieldNames_.push_back(QString::fromUtf8(outMeta->getAlias(&st, i)));
                        r.push_back(ReadColumn(&st, outMeta, i, out.data(), att, tra));
                    }
                    rows_.push_back(std::move(r));
                }
            }
            affected = int(stmt->getAffectedRecords(&st));
            Release(outMeta);
            stmt->free(&st);
            stmt = nullptr;
            // Only an implicit transaction is committed here; an explicit one waits for
            // Connection::Commit.
            if (!explicitTra) tra->commit(&st);
            // If commit throws, tra is still set and the catch block rolls it back; once
            // committed, it is cleared so the catch cannot touch it.
            tra = nullptr;
        } catch (...) {
            // Partial results are discarded, so a failed Open never leaves half a result set.
            fieldNames_.clear();
            rows_.clear();
            Release(rs);
            Release(outMeta);
            Release(stmt);
            // An explicit transaction is left open after a failure; only one this statement
            // started itself is rolled back.
            if (tra && !explicitTra) {
                try {
                    Status rb;
                    tra->rollback(&rb);
                } catch (...) {
                    tra->release();
                }
            }
            throw;
        }
        return affected;
    });
}

}  // namespace platform::db
