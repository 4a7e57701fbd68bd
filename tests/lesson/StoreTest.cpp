// The store of lessons and results in SQLite: what goes in comes back, in a folder of the
// teacher's data (a Cyrillic one too), and a file that cannot serve is named in Russian before a
// lesson starts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "lesson/SqliteStore.h"
#ifdef EDITOR_POSTGRES
#include <libpq-fe.h>

#include <atomic>
#include <thread>

#include "lesson/PostgresStore.h"
#endif
#include "shell/Russian.h"
#include "shell/ShellError.h"
#include "support/Fixtures.h"

namespace lesson {
namespace {

using support::Env;
using support::TempDir;

// Where the system says the user's data lives: $XDG_DATA_HOME on Linux, %APPDATA% on Windows.
#ifdef _WIN32
constexpr const char* kDataVariable = "APPDATA";
#else
constexpr const char* kDataVariable = "XDG_DATA_HOME";
#endif

// The names in a folder, as the system gives them (UTF-16 on Windows), in UTF-8.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(shell::utf8(entry.path().filename()));
  return names;
}

// The first column of a query's first row, as text.
std::string scalar(const fs::path& file, const std::string& query) {
  sqlite3* db = nullptr;
  sqlite3_open(shell::utf8(file).c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

std::string pragma(const fs::path& file, const char* name) { return scalar(file, std::string("PRAGMA ") + name); }

ResultRecord result(std::int64_t lesson, std::string student, int right) {
  ResultRecord r;
  r.lesson = lesson;
  for (const auto& [name, field] : kPostedFields) r.posted.*field = std::string(name) + " «значение» √ 😀";
  r.posted.student = std::move(student);
  r.posted.group = "<b>9А</b>&amp;";
  r.score = {right, 60, right * 100 / 60, right >= 36, ClaimDiffers | BadAnswer};
  r.address = "192.168.1.23";
  r.received = "2024-05-14T08:3" + std::to_string(right % 10) + ":00Z";
  return r;
}

// Lessons and results in an empty store and back, the newest first, through two stores that
// `open` makes one after the other on the same data: every store keeps the same.
void roundTrip(const std::function<std::unique_ptr<Store>()>& open) {
  LessonRecord first{0, "/home/учитель/тест", "Основы √", "2024-05-14T08:00:00Z", std::string("key\0\xFF\r\n", 7), 6, "60",
                     {{"x² + √2 = ? 😀", {"<b>1</b>", "", "'; DROP TABLE lessons; --", "&#8730;"}}, {}, {"третий", {"а", "б", "в", "г"}}}};
  LessonRecord second{0, "/media/stick/test", "Другой", "2024-05-14T09:00:00Z", "1.js", 0, "", {}};
  // Two results of one pupil; two pupils whose name and class would read alike run together.
  std::vector<ResultRecord> results = {result(0, "Иванов", 40), result(0, "Петров <script>", 12), result(0, "Иванов", 41),
                                       result(0, "ab", 1), result(0, "a", 2)};
  results[1].score.passed.reset();
  results[3].posted.group = "c";
  results[4].posted.group = "bc";
  {
    const std::unique_ptr<Store> opened = open();
    Store& store = *opened;
    first.id = store.addLesson(first);
    second.id = store.addLesson(second);
    for (auto& r : results) {
      r.lesson = first.id;
      r.id = store.addResult(r);
    }
    ResultRecord later = result(second.id, "Сидоров", 59);
    later.id = store.addResult(later);
    EXPECT_EQ(store.results(second.id), std::vector<ResultRecord>{later});
    // Results sent at once go in one transaction: all of them, or none when one cannot be kept
    // (here a result of a lesson the store does not have).
    std::vector<ResultRecord> atOnce = {result(second.id, "Козлов", 30), result(second.id, "Орлов", 31)};
    const std::vector<std::int64_t> ids = store.addResults(atOnce);
    ASSERT_EQ(ids.size(), 2u);
    atOnce[0].id = ids[0];
    atOnce[1].id = ids[1];
    EXPECT_EQ(store.results(second.id), (std::vector<ResultRecord>{atOnce[1], atOnce[0], later}));
    EXPECT_THROW(store.addResults({result(second.id, "Белов", 1), result(second.id + 100, "Чужой", 2)}), shell::ShellError);
    EXPECT_EQ(store.results(second.id).size(), 3u);
    store.addResults({result(second.id, "Белов", 1)});
    EXPECT_EQ(store.results(second.id).size(), 4u);
  }
  // Read again by a store of its own: the data outlives the store that wrote it.
  const std::unique_ptr<Store> reopened = open();
  Store& again = *reopened;
  EXPECT_EQ(again.lessons(), (std::vector<LessonRecord>{second, first}));
  EXPECT_EQ(again.lesson(first.id), first);
  EXPECT_EQ(again.lesson(second.id), second);
  EXPECT_EQ(again.lesson(first.id + 100), std::nullopt);
  EXPECT_EQ(again.results(first.id),
            (std::vector<ResultRecord>{results[4], results[3], results[2], results[1], results[0]}));
  EXPECT_EQ(again.results(first.id + 100), std::vector<ResultRecord>{});
  EXPECT_EQ(again.results(second.id).size(), 4u);
  // The list: every test's lessons or one test's, the newest first, with their counts.
  const LessonSummary firstListed{first.id, first.folder, first.course, first.started, 6, 5, 4};
  const LessonSummary secondListed{second.id, second.folder, second.course, second.started, 0, 4, 4};
  EXPECT_EQ(again.lessonList(std::nullopt), (std::vector<LessonSummary>{secondListed, firstListed}));
  EXPECT_EQ(again.lessonList(first.folder), std::vector<LessonSummary>{firstListed});
  EXPECT_EQ(again.lessonList("/home/учитель"), std::vector<LessonSummary>{});
}

TEST(Store, LessonsAndResultsComeBackAsTheyWentInNewestFirst) {
  TempDir tmp;
  // A user whose name is Cyrillic: every name of the path reaches the system whole.
  const fs::path data = tmp.path() / shell::fromUtf8("Пользователь Иванов") / shell::fromUtf8("данные");
  const Env own(kDataVariable, shell::utf8(data));
  const fs::path file = SqliteStore::defaultFile();
  EXPECT_EQ(file, data / "test-editor" / "results.sqlite");
  EXPECT_TRUE(fs::is_directory(file.parent_path()));

  roundTrip([&file] { return std::make_unique<SqliteStore>(file); });
  EXPECT_EQ(pragma(file, "user_version"), "2");
  EXPECT_EQ(pragma(file, "journal_mode"), "wal");
  // SQLite wrote where it was told, under the Cyrillic names, and nowhere beside them.
  EXPECT_EQ(namesIn(tmp.path()), std::set<std::string>{"Пользователь Иванов"});
  EXPECT_EQ(namesIn(data), std::set<std::string>{"test-editor"});
  EXPECT_TRUE(namesIn(data / "test-editor").contains("results.sqlite"));

  // A relative folder would put the results wherever the program was started, a test's folder
  // too, which pupils can read: never taken.
  const Env relative(kDataVariable, "data");
#ifdef _WIN32
  // Then the system's own folder of the user's data.
  const fs::path system = SqliteStore::defaultFile();
  EXPECT_TRUE(system.is_absolute()) << shell::utf8(system);
  EXPECT_FALSE(shell::isInside(system, fs::current_path())) << shell::utf8(system);
  EXPECT_EQ(system.filename(), "results.sqlite");
#else
  // Then the home folder's.
  const Env home("HOME", shell::utf8(tmp.path()));
  EXPECT_EQ(SqliteStore::defaultFile(), tmp.path() / ".local" / "share" / "test-editor" / "results.sqlite");
#endif
}

void sql(const fs::path& file, const std::string& statements) {
  sqlite3* db = nullptr;
  sqlite3_open(shell::utf8(file).c_str(), &db);
  char* error = nullptr;
  if (sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST(Store, AFirstVersionFileIsBroughtUpWholeAndALessonIsDeletedWholeOrNotAtAll) {
  TempDir tmp;
  const fs::path file = tmp.path() / "results.sqlite";
  // A file as the first version of the store wrote it: two lessons, three results.
  std::string posted;
  for (const auto& field : kPostedFields) posted += std::string("posted_") + field.first + " TEXT NOT NULL, ";
  std::string values;
  for (std::size_t i = 0; i < std::size(kPostedFields); ++i) values += "'" + std::to_string(i) + "', ";
  sql(file,
      "CREATE TABLE lessons (id INTEGER PRIMARY KEY, folder TEXT NOT NULL, course TEXT NOT NULL, started TEXT NOT "
      "NULL, answer_key BLOB NOT NULL, stages INTEGER NOT NULL, pass_mark TEXT NOT NULL);"
      "CREATE TABLE results (id INTEGER PRIMARY KEY, lesson INTEGER NOT NULL REFERENCES lessons(id), " +
          posted +
          "computed_right INTEGER NOT NULL, computed_questions INTEGER NOT NULL, computed_percent INTEGER NOT NULL, "
          "computed_passed INTEGER, marks INTEGER NOT NULL, address TEXT NOT NULL, received TEXT NOT NULL);"
          "CREATE INDEX results_of_lesson ON results (lesson, id);"
          "INSERT INTO lessons VALUES (1, '/тест', 'Физика', '2024-05-14T08:00:00Z', x'6B6579', 6, '60');"
          "INSERT INTO lessons VALUES (2, '/тест', 'Физика', '2024-05-15T08:00:00Z', x'6B6579', 6, '60');"
          "INSERT INTO results VALUES (1, 1, " + values + "3, 60, 5, 0, 2, '10.0.0.5', '2024-05-14T08:20:00Z');"
          "INSERT INTO results VALUES (2, 2, " + values + "3, 60, 5, 0, 2, '10.0.0.5', '2024-05-15T08:20:00Z');"
          "INSERT INTO results VALUES (3, 2, " + values + "9, 60, 15, NULL, 0, '10.0.0.6', '2024-05-15T08:21:00Z');"
          "PRAGMA user_version=1;");
  SqliteStore store(file);
  EXPECT_EQ(pragma(file, "user_version"), "2");
  const LessonRecord kept{2, "/тест", "Физика", "2024-05-15T08:00:00Z", "key", 6, "60", {}};
  EXPECT_EQ(store.lesson(2), kept);
  const std::vector<ResultRecord> results = store.results(2);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].posted.student, "2");
  EXPECT_EQ(results[0].score, (Score{9, 60, 15, std::nullopt, 0}));
  EXPECT_EQ(store.lessonList("/тест"),
            (std::vector<LessonSummary>{{2, "/тест", "Физика", "2024-05-15T08:00:00Z", 6, 2, 1},
                                        {1, "/тест", "Физика", "2024-05-14T08:00:00Z", 6, 1, 1}}));
  // A lesson of this version keeps its questions beside the old ones.
  const LessonRecord added{0, "/тест", "Физика", "2024-05-16T08:00:00Z", "key", 1, "60", {{"Вопрос", {"1", "2", "3", "4"}}}};
  const std::int64_t id = store.addLesson(added);
  EXPECT_EQ(store.lesson(id)->questions, added.questions);

  // A deletion that fails at its last step takes nothing with it.
  sql(file, "CREATE TRIGGER refuse BEFORE DELETE ON lessons BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(store.deleteLesson(id), shell::ShellError);
  EXPECT_EQ(store.lesson(id), (LessonRecord{id, added.folder, added.course, added.started, "key", 1, "60", added.questions}));
  EXPECT_EQ(store.results(2).size(), 2u);
  sql(file, "DROP TRIGGER refuse;");
  // Then the lesson goes with its results and questions; the others stay.
  EXPECT_TRUE(store.deleteLesson(2));
  EXPECT_FALSE(store.deleteLesson(2));
  EXPECT_EQ(store.lesson(2), std::nullopt);
  EXPECT_EQ(store.results(2), std::vector<ResultRecord>{});
  EXPECT_TRUE(store.deleteLesson(id));
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM lesson_questions"), "0");
  EXPECT_EQ(store.lessonList(std::nullopt), (std::vector<LessonSummary>{{1, "/тест", "Физика", "2024-05-14T08:00:00Z", 6, 1, 1}}));
  EXPECT_EQ(store.results(1).size(), 1u);
}

// Whether the file can still be written: a root user writes past the permissions.
bool writable(const fs::path& file) {
#ifdef _WIN32
  std::FILE* f = _wfopen(file.c_str(), L"r+");
#else
  std::FILE* f = std::fopen(file.c_str(), "r+");
#endif
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

TEST(Store, AnUnusableStoreIsNamedInRussianAndNothingStarts) {
  TempDir tmp;
  const auto refused = [](const std::function<void()>& open, const fs::path& named, const std::string& why) {
    try {
      open();
      ADD_FAILURE() << "not refused: " << why;
    } catch (const shell::ShellError& e) {
      EXPECT_EQ(e.file(), shell::utf8(named)) << e.what();
      EXPECT_NE(e.problem().find(why), std::string::npos) << e.what();
    }
  };
  // The data folder cannot be made where a file stands.
  support::writeBytes(tmp.path() / "file", "x");
  {
    const Env data(kDataVariable, shell::utf8(tmp.path() / "file"));
    refused([] { SqliteStore::defaultFile(); }, tmp.path() / "file" / "test-editor", "не удалось создать папку");
#ifndef _WIN32  // Windows always has the user's data folder of its own
    const Env noXdg("XDG_DATA_HOME", std::nullopt);
    const Env noHome("HOME", std::nullopt);
    refused([] { SqliteStore::defaultFile(); }, "", "не найдена домашняя папка");
#endif
  }
  // A folder where the file should be, or a folder that is missing.
  fs::create_directory(tmp.path() / "folder");
  refused([&] { SqliteStore store(tmp.path() / "folder"); }, tmp.path() / "folder", "не удалось открыть");
  refused([&] { SqliteStore store(tmp.path() / "none" / "r.sqlite"); }, tmp.path() / "none" / "r.sqlite",
          "не удалось открыть или создать этот файл");
  // Garbage where the store should be is left as it is.
  support::writeBytes(tmp.path() / "garbage.sqlite", std::string(4096, 'x'));
  refused([&] { SqliteStore store(tmp.path() / "garbage.sqlite"); }, tmp.path() / "garbage.sqlite",
          "это не база результатов уроков");
  EXPECT_EQ(support::readBytes(tmp.path() / "garbage.sqlite"), std::string(4096, 'x'));
  // A store of a newer editor is left as it is.
  const fs::path newer = tmp.path() / "newer.sqlite";
  {
    sqlite3* db = nullptr;
    sqlite3_open(shell::utf8(newer).c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version=7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  refused([&] { SqliteStore store(newer); }, newer, "более новой версией редактора (версия 7");
  EXPECT_EQ(pragma(newer, "user_version"), "7");
  // A read-only file: by its permissions, or for the root user by the immutable attribute.
  const fs::path locked = tmp.path() / "locked.sqlite";
  { SqliteStore store(locked); }
  fs::remove(tmp.path() / "locked.sqlite-wal");
  fs::remove(tmp.path() / "locked.sqlite-shm");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifdef _WIN32
  const bool root = false;
#else
  const bool root = ::geteuid() == 0;
#endif
  if (root) std::system(("chattr +i '" + locked.string() + "' 2>/dev/null").c_str());
  if (writable(locked)) {
    std::printf("this file system writes a read-only file for the root user: the read-only store was not tried\n");
  } else {
    refused([&] { SqliteStore store(locked); }, locked, "нельзя записывать");
  }
  if (root) std::system(("chattr -i '" + locked.string() + "' 2>/dev/null").c_str());
}

}  // namespace
}  // namespace lesson

#ifdef EDITOR_POSTGRES
// The same store on a PostgreSQL server: scripts/test-postgres.sh makes one in a temporary
// folder and names a database of it in TEST_EDITOR_POSTGRES, whose tables these tests drop.
namespace lesson {
namespace {

std::optional<std::string> postgres() {
  const char* address = std::getenv("TEST_EDITOR_POSTGRES");
  if (address == nullptr || *address == '\0') return std::nullopt;
  return std::string(address);
}

// The first column of the last statement's first row, through a connection of the test's own.
std::string pg(const std::string& address, const std::string& statements) {
  PGconn* connection = PQconnectdb(address.c_str());
  std::string out;
  if (PQstatus(connection) != CONNECTION_OK) {
    ADD_FAILURE() << PQerrorMessage(connection);
  } else {
    PGresult* r = PQexec(connection, statements.c_str());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) ADD_FAILURE() << PQresultErrorMessage(r);
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQgetisnull(r, 0, 0) == 0) out = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(connection);
  return out;
}

constexpr const char* kDropTables =
    "SET client_min_messages TO warning; DROP TABLE IF EXISTS results, lesson_questions, lessons, schema_version";
// Every connection of a store (application_name test_editor) cut by the server, as a restart cuts it.
constexpr const char* kCutStores =
    "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = 'test_editor'";

void refusedNamed(const std::function<void()>& open, const std::string& named, const std::string& why,
                  const std::string& secret) {
  try {
    open();
    ADD_FAILURE() << "not refused: " << why;
  } catch (const shell::ShellError& e) {
    EXPECT_EQ(e.file(), named) << e.what();
    EXPECT_NE(e.problem().find(why), std::string::npos) << e.what();
    if (!secret.empty()) {
      EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
    }
  }
}

TEST(PostgresStore, AnAddressIsShownWithoutItsPasswordAndOnlyPostgresAddressesAreTaken) {
  const std::pair<const char*, const char*> shown[] = {
      {"postgresql://учитель:s3cr%40t@db.school:5432/уроки", "postgresql://учитель@db.school:5432/уроки"},
      {"postgres://u:p@a@host/db?sslmode=require", "postgres://u@host/db?sslmode=require"},
      {"postgresql://host:5432/db", "postgresql://host:5432/db"},
      {"postgresql://user@host:5432/db", "postgresql://user@host:5432/db"},
      {"postgresql:///db?host=/run/pg&password=secret", "postgresql:///db?host=/run/pg"},
      {"postgresql:///db?Password=secret&host=/run/pg", "postgresql:///db?host=/run/pg"},
      {"postgresql:///db?password=a&password=b", "postgresql:///db"},
      {"postgresql://u:p@h/db?passwords=x", "postgresql://u@h/db?passwords=x"},
  };
  for (const auto& [given, expected] : shown) EXPECT_EQ(addressWithoutPassword(given), expected) << given;
  EXPECT_TRUE(isPostgresAddress("postgresql://h/db"));
  EXPECT_TRUE(isPostgresAddress("postgres:///db"));
  for (const char* other : {"", "postgresql:/h", "mysql://h/db", "host=h dbname=db", "/var/lib/test-editor"}) {
    EXPECT_FALSE(isPostgresAddress(other)) << other;
  }
  // No server there: refused by the address, in Russian, before any lesson.
  refusedNamed([] { PostgresStore store("postgresql://editor:secret@127.0.0.1:1/none?connect_timeout=5"); },
               "postgresql://editor@127.0.0.1:1/none?connect_timeout=5", "сервер не отвечает по этому адресу", "secret");
}

TEST(PostgresStore, TheStoreRoundTripOnAServerAForgedTextKeptBesideTheClassAndADeletionWholeOrNotAtAll) {
  const auto address = postgres();
  if (!address) GTEST_SKIP() << "no PostgreSQL server given (TEST_EDITOR_POSTGRES; scripts/test-postgres.sh gives one)";
  pg(*address, kDropTables);
  roundTrip([&] { return std::make_unique<PostgresStore>(*address); });
  EXPECT_EQ(pg(*address, "SELECT string_agg(version::text, ',') FROM schema_version"), "2");

  // Text PostgreSQL cannot hold (a NUL, a lone surrogate from a reference) posted by one pupil
  // keeps neither that result nor those sent with it from being stored.
  PostgresStore store(*address);
  const std::int64_t id = store.addLesson({0, "/тест", "Физика", "2024-05-16T08:00:00Z", "key", 1, "60", {}});
  ResultRecord forged = result(id, std::string("Взлом") + '\0' + "щик", 3);
  forged.posted.answers = "\xED\xA0\x80" "1,2\xC0\xAF";
  const ResultRecord fair = result(id, "Честный", 50);
  const std::vector<std::int64_t> ids = store.addResults({forged, fair});
  ASSERT_EQ(ids.size(), 2u);
  const std::vector<ResultRecord> kept = store.results(id);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].posted.student, "Взлом\xEF\xBF\xBDщик");
  EXPECT_EQ(kept[1].posted.answers, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "1,2\xEF\xBF\xBD\xEF\xBF\xBD");
  ResultRecord fairKept = fair;
  fairKept.id = ids[1];
  EXPECT_EQ(kept[0], fairKept);

  // A deletion that fails at its last step takes nothing with it.
  pg(*address,
     "CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$;"
     "CREATE TRIGGER refuse BEFORE DELETE ON lessons FOR EACH ROW EXECUTE FUNCTION refuse();");
  EXPECT_THROW(store.deleteLesson(id), shell::ShellError);
  EXPECT_EQ(store.results(id).size(), 2u);
  EXPECT_TRUE(store.lesson(id).has_value());
  pg(*address, "DROP TRIGGER refuse ON lessons");
  EXPECT_TRUE(store.deleteLesson(id));
  EXPECT_FALSE(store.deleteLesson(id));
  EXPECT_EQ(store.results(id), std::vector<ResultRecord>{});
}

TEST(PostgresStore, ServersStartingAtOnceMakeOneSchemaALostConnectionIsMadeAgainAndRefusalsNameTheAddress) {
  const auto address = postgres();
  if (!address) GTEST_SKIP() << "no PostgreSQL server given (TEST_EDITOR_POSTGRES; scripts/test-postgres.sh gives one)";
  pg(*address, kDropTables);
  std::vector<std::thread> starting;
  std::atomic<int> started{0};
  for (int i = 0; i < 6; ++i) {
    starting.emplace_back([&] {
      try {
        PostgresStore store(*address);
        ++started;
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
  }
  for (std::thread& t : starting) t.join();
  EXPECT_EQ(started, 6);
  EXPECT_EQ(pg(*address, "SELECT COUNT(*) || ':' || MAX(version) FROM schema_version"), "1:2");

  // Two teachers' lessons in one database, each store with its own connection.
  PostgresStore store(*address), other(*address);
  const std::int64_t mine = store.addLesson({0, "/srv/физика", "Физика", "2024-05-16T08:00:00Z", "k", 1, "60", {}});
  const std::int64_t theirs = other.addLesson({0, "/srv/химия", "Химия", "2024-05-16T08:01:00Z", "k", 1, "60", {}});
  store.addResult(result(mine, "Иванов", 10));
  other.addResult(result(theirs, "Петров", 20));
  // The server cuts every store's connection (a restart): the next call connects again, a
  // result as a reading.
  EXPECT_EQ(pg(*address, kCutStores), "2");
  store.addResult(result(mine, "Сидоров", 30));
  EXPECT_EQ(pg(*address, kCutStores), "1");
  EXPECT_EQ(store.results(mine).size(), 2u);
  EXPECT_EQ(other.results(theirs).size(), 1u);
  EXPECT_EQ(store.lessonList(std::nullopt).size(), 2u);

  const std::string shown = addressWithoutPassword(*address);
  // A schema of a newer editor is left as it is.
  pg(*address, "UPDATE schema_version SET version = 7");
  refusedNamed([&] { PostgresStore newer(*address); }, shown, "более новой версией редактора (версия 7", "");
  EXPECT_EQ(pg(*address, "SELECT MAX(version) FROM schema_version"), "7");
  pg(*address, "UPDATE schema_version SET version = 2");
  // A wrong password: refused, and the password given is nowhere in the message.
  const std::size_t scheme = address->find("://"), at = address->find('@');
  const std::size_t colon = address->find(':', scheme + 3);
  if (colon != std::string::npos && at != std::string::npos && colon < at) {
    const std::string wrong = address->substr(0, colon + 1) + "Wr0ngPa55" + address->substr(at);
    refusedNamed([&] { PostgresStore refused(wrong); }, shown, "сервер не принял имя пользователя или пароль", "Wr0ngPa55");
    const std::string none = address->substr(0, colon) + address->substr(at);
    refusedNamed([&] { PostgresStore refused(none); }, shown, "сервер требует пароль, а в адресе его нет", "");
  } else {
    std::printf("the server's address has no password: a wrong one was not tried\n");
  }
}

}  // namespace
}  // namespace lesson
#endif
