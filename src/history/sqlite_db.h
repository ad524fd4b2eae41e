#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace dustora::history {

// A failure of the database, with SQLite's primary result code (SQLITE_BUSY,
// SQLITE_FULL, ...) so a caller can tell a full disk from a damaged file.
class DbError : public std::runtime_error {
  public:
    DbError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// One connection, closed with the object.
class Db {
  public:
    // Opens the file at `path`, made if missing when `create`; a link at its
    // name is refused. Waits up to `busy_ms` for another connection's lock.
    Db(const std::string& path, bool create, int busy_ms);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs statements that return no rows.
    void exec(const char* sql);
    std::int64_t last_id() const;
    sqlite3* handle() const { return db_; }
    // Throws the error of the last call, if `code` is one.
    void check(int code) const;

  private:
    sqlite3* db_ = nullptr;
};

// One prepared statement: bind by position from 1, step, read columns from 0.
class Statement {
  public:
    Statement(const Db& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::optional<std::int64_t> value);
    Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);
    Statement& bind_blob(int index, std::string_view bytes);
    // True while there is a row to read; false when done.
    bool step();
    // Steps a statement that returns no row, then readies it for new values.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::optional<std::int64_t> maybe_integer(int column) const;
    std::string blob(int column) const;

  private:
    const Db& db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A transaction rolled back unless committed.
class Transaction {
  public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Db& db_;
    bool open_ = true;
};

}  // namespace dustora::history
