/*
 * Wraps SQLite's C calls in objects that release their handles and turn error codes into DbError.
 * Statements and transactions hold a reference to their Db, so it must outlive them. An exception
 * between a transaction's start and its commit undoes the work through the destructor.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>

namespace dustora::history {

Db::Db(const std::string& path, bool create, int busy_ms) {
    // NOMUTEX leaves the connection without a lock of its own, so two threads must not use it at
    // once.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and must be closed;
        // it is null when there was no memory for one. The text is copied first, as closing frees
        // it.
        const std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        sqlite3_close(db_);
        db_ = nullptr;
        // The low byte of an extended code is its primary code: 266 (SQLITE_IOERR_READ) gives 10
        // (SQLITE_IOERR).
        throw DbError(code & 0xff, text);
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, busy_ms);
}

Db::~Db() {
    sqlite3_close_v2(db_);
}

void Db::check(int code) const {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
        throw DbError(code & 0xff, sqlite3_errmsg(db_));
}

void Db::exec(const char* sql) {
    check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

std::int64_t Db::last_id() const {
    return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(const Db& db, const char* sql) : db_(db) {
    db_.check(sqlite3_prepare_v2(db.handle(), sql, -1, &statement_, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    db_.check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::int64_t> value) {
    db_.check(value ? sqlite3_bind_int64(statement_, index, *value)
                    : sqlite3_bind_null(statement_, index));
    return *this;
}

Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob, not NULL, for nothing.
    db_.check(sqlite3_bind_blob64(statement_, index,
                                  bytes.empty() ? static_cast<const void*>("") : bytes.data(),
                                  bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
    return bind_blob(index,
                     std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool Statement::step() {
    const int code = sqlite3_step(statement_);
    db_.check(code);
    return code == SQLITE_ROW;
}

void Statement::run() {
    step();
    reset();
}

void Statement::reset() {
    // Resetting alone keeps the old values, so they are cleared too: a parameter not bound again
    // is then NULL.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> Statement::maybe_integer(int column) const {
    // SQLite reads NULL as the integer 0, so the type is asked first to tell absent from zero.
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::blob(int column) const {
    // The bytes belong to SQLite and last only until the next step or reset, hence the copy. A
    // zero-length blob comes back as a null pointer.
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

Transaction::Transaction(Db& db) : db_(db) {
    // Taking the write lock at the start, so a second writer waits here
    // rather than failing half-way.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Goes round Db::exec, which throws, as a destructor must not; a failed rollback is ignored.
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    // When COMMIT throws, `open_` is still true, so the destructor rolls back.
    db_.exec("COMMIT");
    open_ = false;
}

}  // namespace dustora::history
