#pragma once
// Where the backend keeps push tokens: one table, the same schema and the same
// prepared upsert on SQLite (a file, the embedded default) and on PostgreSQL
// (a server several backend instances share).
//
//   push_tokens (device_id TEXT, token TEXT, first_seen, last_seen,   -- ms since the epoch, UTC
//                PRIMARY KEY (device_id, token))
//
// A new (device, token) pair is a row with first_seen = last_seen = now; a
// pair already there only moves last_seen forward (never back, whichever
// instance's clock is behind). Values are only ever bound parameters.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace backend {

// A database that cannot be opened or whose schema is newer than this backend's.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kSchemaVersion = 1;

class TokenStore {
 public:
  virtual ~TokenStore() = default;
  // Stores or refreshes the pair; false (and logged) when the database refused.
  // Safe to call from several threads at once.
  virtual bool Save(const std::string& device, const std::string& token, std::int64_t now) = 0;
  // "sqlite" or "postgresql", for the start-up line.
  virtual const char* kind() const = 0;
};

// "postgresql://..." or "postgres://..." (a libpq connection URI) opens
// PostgreSQL with up to `connections` connections; anything else is an SQLite
// file, created when missing. Creates the table when it is not there. Throws
// DatabaseError naming the database (never its password).
std::unique_ptr<TokenStore> OpenTokenStore(const std::string& where, int connections);

bool IsPostgresUri(const std::string& where);
// The URI with any password replaced by "***", for messages.
std::string SafeDatabaseName(const std::string& where);

}  // namespace backend
