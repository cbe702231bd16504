/*
 * Stores push tokens in SQLite or PostgreSQL behind one interface, choosing by the form of the
 * location string. Both constructors open, migrate and then prepare the upsert, so a constructed
 * store has its table and statement ready; trouble there throws DatabaseError, while a failed Save
 * logs and returns false. The SQLite store serialises Save on one connection and one statement.
 * The PostgreSQL store lends a pooled connection to each Save and holds its mutex only for the
 * pool's bookkeeping, not while it talks to the server.
 */
#include "token_store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <regex>
#include <vector>

#include "engine/core/log.h"

namespace backend {

namespace {

// Same upsert on both: last_seen only ever moves forward.
constexpr const char* kSqliteUpsert =
    "INSERT INTO push_tokens (device_id, token, first_seen, last_seen) VALUES (?1, ?2, ?3, ?3) "
    "ON CONFLICT (device_id, token) DO UPDATE SET last_seen = MAX(push_tokens.last_seen, excluded.last_seen)";
// With last_seen at 200, a save at 150 leaves 200 and one at 260 makes it 260; first_seen is
// absent from the update and so keeps its first value. PostgreSQL's MAX is an aggregate, hence
// GREATEST here.
constexpr const char* kPostgresUpsert =
    "INSERT INTO push_tokens (device_id, token, first_seen, last_seen) VALUES ($1, $2, $3, $3) "
    "ON CONFLICT (device_id, token) DO UPDATE SET last_seen = GREATEST(push_tokens.last_seen, EXCLUDED.last_seen)";
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS push_tokens ("
    " device_id TEXT NOT NULL,"
    " token TEXT NOT NULL,"
    " first_seen BIGINT NOT NULL,"
    " last_seen BIGINT NOT NULL,"
    " PRIMARY KEY (device_id, token))";

std::string TooNew(const std::string& name, int version) {
  return "database " + name + " has schema version " + std::to_string(version) + ", newer than this backend's " +
         std::to_string(kSchemaVersion);
}

// --- SQLite: one connection shared by the worker threads behind a mutex ---

class SqliteTokenStore final : public TokenStore {
 public:
  // A destructor does not run for a constructor that throws, so every failure after the open call
  // closes the handle itself.
  explicit SqliteTokenStore(const std::string& path) : path_(path) {
    if (path.empty()) throw DatabaseError("no database file given");
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      // A failed open usually still gives a handle that holds the message and has to be closed.
      // The text is copied first, since Close frees its source.
      std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      Close();
      throw DatabaseError("cannot open database " + path + ": " + why);
    }
    try {
      sqlite3_busy_timeout(db_, 5000);
      Journal();
      Migrate();
      // Compiling the upsert needs push_tokens to exist, so it comes after Migrate.
      if (sqlite3_prepare_v2(db_, kSqliteUpsert, -1, &upsert_, nullptr) != SQLITE_OK) Fail();
    } catch (...) {
      Close();
      throw;
    }
  }
  ~SqliteTokenStore() override { Close(); }
  SqliteTokenStore(const SqliteTokenStore&) = delete;
  SqliteTokenStore& operator=(const SqliteTokenStore&) = delete;

  bool Save(const std::string& device, const std::string& token, std::int64_t now) override {
    // Covers the bindings and the error text as well as the step: all belong to the shared
    // statement and connection.
    std::lock_guard lock(mutex_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    // The && chain stops at the first failed bind, so a half-bound row never runs.
    // SQLITE_TRANSIENT has SQLite copy the bytes; an upsert returns no rows, so success is
    // SQLITE_DONE.
    bool ok = sqlite3_bind_text(upsert_, 1, device.data(), static_cast<int>(device.size()), SQLITE_TRANSIENT) ==
                  SQLITE_OK &&
              sqlite3_bind_text(upsert_, 2, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT) ==
                  SQLITE_OK &&
              sqlite3_bind_int64(upsert_, 3, now) == SQLITE_OK && sqlite3_step(upsert_) == SQLITE_DONE;
    if (!ok) engine::Log::Error(std::string("push token not stored: ") + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
    return ok;
  }
  const char* kind() const override { return "sqlite"; }

 private:
  [[noreturn]] void Fail() { throw DatabaseError("database " + path_ + " is not usable: " + sqlite3_errmsg(db_)); }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw DatabaseError("database " + path_ + " is not usable: " + why);
    }
  }
  // Write-ahead logging with synchronous=NORMAL: a write is one append to the
  // log, synced at checkpoints rather than at every commit, and readers never
  // wait for the writer. A commit survives a crash of the server; a power cut
  // may lose the commits since the last checkpoint (docs/backend.md). A file
  // system without shared memory keeps the rollback journal, which is slower
  // but as safe.
  void Journal() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr) != SQLITE_OK) Fail();
    std::string mode;
    if (sqlite3_step(st) == SQLITE_ROW) mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (mode != "wal") {
      engine::Log::Warning("database " + path_ + " keeps journal mode " + mode + ": no write-ahead log here");
      return;
    }
    Exec("PRAGMA synchronous=NORMAL");
  }
  void Migrate() {
    int version = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK) Fail();
    if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (version > kSchemaVersion) throw DatabaseError(TooNew(path_, version));
    if (version == kSchemaVersion) return;
    // Takes the write lock at once, so two processes that both read 0 go one after the other, and
    // the second repeats steps that change nothing. If a step throws, the constructor closes the
    // connection, which rolls the transaction back.
    Exec("BEGIN IMMEDIATE");
    Exec(kCreateTable);
    Exec("PRAGMA user_version = 1");
    Exec("COMMIT");
  }
  void Close() {
    // The statement goes first: sqlite3_close refuses a connection that still has one. The nulls
    // turn a second call into a no-op.
    if (upsert_) sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
    upsert_ = nullptr;
    db_ = nullptr;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::mutex mutex_;
};

// --- PostgreSQL: a small pool, each connection with the upsert prepared ---

constexpr const char* kUpsertName = "kp_upsert_token";
// Held while the schema is made, so instances starting together do it once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7283401)";

class PostgresTokenStore final : public TokenStore {
 public:
  // The first connection is opened here, so a wrong address or a newer schema shows at start-up. A
  // size below 1 becomes 1; with 0, Acquire could open nothing once that connection was dropped
  // and would wait forever.
  PostgresTokenStore(const std::string& uri, int connections)
      : uri_(uri), name_(SafeDatabaseName(uri)), capacity_(connections < 1 ? 1 : connections) {
    PGconn* first = Connect();
    try {
      Migrate(first);
      Prepare(first);
    } catch (...) {
      PQfinish(first);
      throw;
    }
    idle_.push_back(first);
    opened_ = 1;
  }
  // Closes idle connections only, so every Save must have returned before the store is destroyed.
  ~PostgresTokenStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }
  PostgresTokenStore(const PostgresTokenStore&) = delete;
  PostgresTokenStore& operator=(const PostgresTokenStore&) = delete;

  bool Save(const std::string& device, const std::string& token, std::int64_t now) override {
    PGconn* conn = Acquire();
    if (!conn) return false;
    const std::string at = std::to_string(now);
    const char* values[] = {device.c_str(), token.c_str(), at.c_str()};
    const int lengths[] = {static_cast<int>(device.size()), static_cast<int>(token.size()),
                           static_cast<int>(at.size())};
    const int formats[] = {0, 0, 0};
    bool ok = false;
    std::string why;
    // A statement refused on a live connection, such as a timeout, ends the loop at once. A lost
    // connection is reset, prepared again and tried a second time; if the first try did reach the
    // table, repeating the same upsert changes nothing.
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
      PGresult* r = PQexecPrepared(conn, kUpsertName, 3, values, lengths, formats, 0);
      ok = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!ok) why = PQerrorMessage(conn);
      PQclear(r);
      // A connection lost under us (a server restart) is made again, once.
      if (!ok && PQstatus(conn) == CONNECTION_BAD && attempt == 0) {
        PQreset(conn);
        // The connection still goes back to the pool; the next Save to draw it fails its first try
        // and resets it again.
        if (PQstatus(conn) != CONNECTION_OK) break;
        // Prepared statements belong to the server session, and the reset began a new one.
        if (!TryPrepare(conn)) {
          // Without the upsert the connection is of no use: it leaves the pool,
          // and the next Save opens (and prepares) a new one.
          why = PQerrorMessage(conn);
          engine::Log::Error("push token not stored: " + Oneline(why));
          Drop(conn);
          return false;
        }
      } else {
        break;
      }
    }
    if (!ok) engine::Log::Error("push token not stored: " + Oneline(why));
    Release(conn);
    return ok;
  }
  const char* kind() const override { return "postgresql"; }

 private:
  static std::string Oneline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
      if (c == '\n') c = ' ';
    return text;
  }
  PGconn* Connect() {
    // The session settings are connection parameters, so that PQreset (after
    // a lost connection) opens the new session with them too. A statement that
    // hangs (a lock held elsewhere) fails the request instead of holding a worker.
    const char* keys[] = {"dbname", "client_encoding", "options", nullptr};
    const char* values[] = {uri_.c_str(), "UTF8", "-c statement_timeout=5000", nullptr};
    // The 1 lets dbname hold a whole URI. Later entries win, so client_encoding and options
    // replace the URI's own.
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (!c || PQstatus(c) != CONNECTION_OK) {
      const std::string why = c ? Oneline(PQerrorMessage(c)) : "out of memory";
      PQfinish(c);
      throw DatabaseError("cannot open database " + name_ + ": " + why);
    }
    return c;
  }
  void Exec(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    const auto status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw DatabaseError("database " + name_ + " is not usable: " + Oneline(PQerrorMessage(c)));
  }
  // The advisory lock lasts until COMMIT or ROLLBACK. A second instance waits on it, then finds
  // version 1 and skips the creation.
  void Migrate(PGconn* c) {
    Exec(c, "BEGIN");
    try {
      Exec(c, kMigrationLock);
      Exec(c, "CREATE TABLE IF NOT EXISTS kp_schema (version INTEGER NOT NULL)");
      PGresult* r = PQexec(c, "SELECT max(version) FROM kp_schema");
      const bool read = PQresultStatus(r) == PGRES_TUPLES_OK;
      // max over an empty table is one row holding NULL, read as version 0.
      const int version = read && !PQgetisnull(r, 0, 0) ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
      PQclear(r);
      if (!read) throw DatabaseError("database " + name_ + " is not usable: " + Oneline(PQerrorMessage(c)));
      if (version > kSchemaVersion) throw DatabaseError(TooNew(name_, version));
      if (version < kSchemaVersion) {
        Exec(c, kCreateTable);
        Exec(c, "DELETE FROM kp_schema");
        Exec(c, "INSERT INTO kp_schema (version) VALUES (1)");
      }
      Exec(c, "COMMIT");
    } catch (...) {
      PQclear(PQexec(c, "ROLLBACK"));
      throw;
    }
  }
  static bool TryPrepare(PGconn* c) {
    PGresult* r = PQprepare(c, kUpsertName, kPostgresUpsert, 3, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
  }
  void Prepare(PGconn* c) {
    if (!TryPrepare(c))
      throw DatabaseError("database " + name_ + " is not usable: " + Oneline(PQerrorMessage(c)));
  }
  // An idle connection, a new one while the pool is below its size, or a wait.
  PGconn* Acquire() {
    // The loop looks again after each wake-up: a wait can end for no reason, or another thread may
    // have taken the connection.
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
      }
      if (opened_ < capacity_) {
        // Counted before the lock is dropped, so others cannot pass the limit during the slow
        // connect. At 3 of 4, one thread makes it 4 and the next waits.
        ++opened_;
        lock.unlock();
        try {
          PGconn* c = Connect();
          Prepare(c);
          return c;
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("push token not stored: ") + e.what());
          lock.lock();
          --opened_;
          return nullptr;
        }
      }
      available_.wait(lock);
    }
  }
  void Drop(PGconn* c) {
    PQfinish(c);
    {
      std::lock_guard lock(mutex_);
      --opened_;
    }
    available_.notify_one();
  }
  void Release(PGconn* c) {
    {
      std::lock_guard lock(mutex_);
      idle_.push_back(c);
    }
    available_.notify_one();
  }

  std::string uri_, name_;
  int capacity_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<PGconn*> idle_;
  // Idle, lent and still connecting together; stays within capacity_.
  int opened_ = 0;
};

}  // namespace

bool IsPostgresUri(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// In user:x@host/name?password=y both x and y become ***. In host:5432/name no @ follows the colon
// before the slash, so the port stays.
std::string SafeDatabaseName(const std::string& where) {
  if (!IsPostgresUri(where)) return where;
  // user:password@ in the authority, password=... among the parameters.
  static const std::regex userInfo(R"(^(postgres(ql)?://[^/@:]*):[^/@]*@)");
  static const std::regex param(R"(([?&]password=)[^&]*)");
  return std::regex_replace(std::regex_replace(where, userInfo, "$1:***@"), param, "$1***");
}

std::unique_ptr<TokenStore> OpenTokenStore(const std::string& where, int connections) {
  if (IsPostgresUri(where)) return std::make_unique<PostgresTokenStore>(where, connections);
  return std::make_unique<SqliteTokenStore>(where);
}

}  // namespace backend
