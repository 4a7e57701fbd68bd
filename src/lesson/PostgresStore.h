#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "lesson/Store.h"

struct pg_conn;

namespace lesson {

// Whether an address names a PostgreSQL server as libpq takes it: "postgresql://…" or
// "postgres://…".
bool isPostgresAddress(const std::string& address);

// The address as it may be shown and printed: its password taken out, whether it stands after
// the user's name ("postgresql://user:secret@host/db") or as a parameter ("?password=secret").
std::string addressWithoutPassword(const std::string& address);

// The store on a school's PostgreSQL server, for a lesson without a window on Linux: the same
// tables and columns as the SQLite store (made on first use), the schema's version in the table
// `schema_version`, several teachers' lessons in one database. libpq is loaded only when such a
// store is opened, so that the program without it still runs every lesson on SQLite.
//
// Every value is bound as a parameter, never put into SQL. Each call is one transaction,
// committed before it returns (synchronous_commit on). A connection that was lost is made again
// at the next call; a call whose transaction could not be committed throws, and its results are
// not acknowledged. One connection, one call at a time.
class PostgresStore final : public Store {
 public:
  // Connects and makes the schema when missing, two servers starting at once included. Throws
  // shell::ShellError naming the address (without its password) when libpq is missing, the
  // server cannot be reached or refuses the user, the tables cannot be made, or the schema is
  // newer than this program knows.
  explicit PostgresStore(std::string address);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  static constexpr int kSchemaVersion = 2;

  std::int64_t addLesson(const LessonRecord& lesson) override;
  std::int64_t addResult(const ResultRecord& result) override;
  // In one transaction: all of them or none.
  std::vector<std::int64_t> addResults(const std::vector<ResultRecord>& results) override;
  std::vector<LessonRecord> lessons() override;
  std::vector<ResultRecord> results(std::int64_t lesson) override;
  std::optional<LessonRecord> lesson(std::int64_t id) override;
  std::vector<LessonSummary> lessonList(const std::optional<std::string>& folder) override;
  bool deleteLesson(std::int64_t id) override;

  // The address as shown: without its password.
  const std::string& shown() const { return shown_; }

 private:
  void connect();
  // Runs `body` in one transaction: a connection found lost at its start is made again and the
  // transaction begun once more; a failure after that rolls back and throws.
  void transaction(const char* doing, const std::function<void()>& body);
  // Runs a reading `body`, once more on a new connection when the first found it lost.
  void reading(const std::function<void()>& body);
  bool connected() const;

  std::string address_, shown_;
  pg_conn* connection_ = nullptr;
  std::mutex mutex_;
};

}  // namespace lesson
