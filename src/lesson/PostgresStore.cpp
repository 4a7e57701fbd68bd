#include "lesson/PostgresStore.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <charconv>
#include <map>
#include <memory>

#include "shell/Layout.h"
#include "shell/ShellError.h"

namespace lesson {

namespace {

// libpq, loaded at the first store that needs it: the program runs every other lesson without it.
struct Libpq {
  decltype(&PQconnectdbParams) connectdbParams = nullptr;
  decltype(&PQstatus) status = nullptr;
  decltype(&PQerrorMessage) errorMessage = nullptr;
  decltype(&PQconnectionNeedsPassword) needsPassword = nullptr;
  decltype(&PQfinish) finish = nullptr;
  decltype(&PQexec) exec = nullptr;
  decltype(&PQexecParams) execParams = nullptr;
  decltype(&PQresultStatus) resultStatus = nullptr;
  decltype(&PQresultErrorField) errorField = nullptr;
  decltype(&PQclear) clear = nullptr;
  decltype(&PQntuples) ntuples = nullptr;
  decltype(&PQgetvalue) getvalue = nullptr;
  decltype(&PQgetisnull) getisnull = nullptr;
  decltype(&PQcmdTuples) cmdTuples = nullptr;
  std::string missing;  // what could not be loaded; empty when all of it was
};

constexpr const char* kLibrary = "libpq.so.5";

template <typename F>
void look(void* library, F& to, const char* name, std::string& missing) {
  to = reinterpret_cast<F>(dlsym(library, name));
  if (to == nullptr && missing.empty()) missing = name;
}

const Libpq& libpq() {
  static const Libpq loaded = [] {
    Libpq l;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      l.missing = kLibrary;
      return l;
    }
    look(library, l.connectdbParams, "PQconnectdbParams", l.missing);
    look(library, l.status, "PQstatus", l.missing);
    look(library, l.errorMessage, "PQerrorMessage", l.missing);
    look(library, l.needsPassword, "PQconnectionNeedsPassword", l.missing);
    look(library, l.finish, "PQfinish", l.missing);
    look(library, l.exec, "PQexec", l.missing);
    look(library, l.execParams, "PQexecParams", l.missing);
    look(library, l.resultStatus, "PQresultStatus", l.missing);
    look(library, l.errorField, "PQresultErrorField", l.missing);
    look(library, l.clear, "PQclear", l.missing);
    look(library, l.ntuples, "PQntuples", l.missing);
    look(library, l.getvalue, "PQgetvalue", l.missing);
    look(library, l.getisnull, "PQgetisnull", l.missing);
    look(library, l.cmdTuples, "PQcmdTuples", l.missing);
    return l;
  }();
  return loaded;
}

// A text as PostgreSQL's text takes it: UTF-8 without NUL. A pupil's form can post a NUL or a
// reference to a lone surrogate; each such byte or sequence is kept as U+FFFD, so that one forged
// field never keeps the results sent with it from being stored.
std::string pgText(const std::string& text) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x01 && c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    if (c >= 0xC2 && c <= 0xDF)
      length = 2, code = c & 0x1F, least = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
      length = 3, code = c & 0x0F, least = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
      length = 4, code = c & 0x07, least = 0x10000;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

// The values of a statement's parameters: text, bytes (binary), or NULL.
class Params {
 public:
  Params& text(const std::string& value) { return add(pgText(value), 0, false); }
  Params& bytes(const std::string& value) { return add(value, 1, false); }
  Params& number(std::int64_t value) { return add(std::to_string(value), 0, false); }
  Params& null() { return add("", 0, true); }
  int count() const { return static_cast<int>(values_.size()); }
  // Pointers into the values, valid while this lives and is not added to.
  std::vector<const char*> pointers() const {
    std::vector<const char*> p;
    for (std::size_t i = 0; i < values_.size(); ++i)
      p.push_back(nulls_[i] ? nullptr : values_[i].c_str());
    return p;
  }
  std::vector<int> lengths() const {
    std::vector<int> l;
    for (const std::string& v : values_) l.push_back(static_cast<int>(v.size()));
    return l;
  }
  const std::vector<int>& formats() const { return formats_; }

 private:
  Params& add(std::string value, int format, bool null) {
    values_.push_back(std::move(value));
    formats_.push_back(format);
    nulls_.push_back(null);
    return *this;
  }
  std::vector<std::string> values_;
  std::vector<int> formats_;
  std::vector<bool> nulls_;
};

struct Clear {
  void operator()(PGresult* r) const { libpq().clear(r); }
};
using Result = std::unique_ptr<PGresult, Clear>;

std::string firstLine(std::string message) {
  const std::size_t end = message.find('\n');
  if (end != std::string::npos) message.resize(end);
  while (!message.empty() && (message.back() == ' ' || message.back() == '\r')) message.pop_back();
  return message;
}

// What the administrator or the teacher can act on, for a statement's failure.
std::string reasonOf(const std::string& state, const std::string& message) {
  const auto in = [&state](const char* prefix) { return state.starts_with(prefix); };
  std::string reason;
  if (state.empty() || in("08")) {
    reason =
        "связь с сервером баз данных потеряна; урок подключится снова при следующем результате";
  } else if (state == "53100") {
    reason = "на сервере баз данных нет места на диске";
  } else if (in("53")) {
    reason = "серверу баз данных не хватает памяти или подключений";
  } else if (state == "42501") {
    reason = "у пользователя базы нет прав на её таблицы";
  } else if (in("57P")) {
    reason = "сервер баз данных остановлен или перезапускается";
  } else if (in("40")) {
    reason = "сервер баз данных прервал запись из-за другой программы; попробуйте ещё раз";
  } else if (state == "25006") {
    reason = "сервер баз данных принимает сейчас только чтение";
  } else if (in("23")) {
    reason = "запись не согласуется с базой (например, такого урока в ней нет)";
  } else {
    reason = "ошибка сервера баз данных";
  }
  return message.empty() ? reason : reason + " (" + message + ")";
}

std::int64_t integer(const char* text) {
  std::int64_t n = 0;
  const std::string_view view(text);
  std::from_chars(view.data(), view.data() + view.size(), n);
  return n;
}

std::string fromHex(const char* hex) {
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2)
    out += static_cast<char>(digit(p[0]) * 16 + digit(p[1]));
  return out;
}

// The schema, each statement safe to run again. The tables and columns are the SQLite store's;
// the key is bytes, ids are made by the server.
std::string schema() {
  std::string posted;
  for (const auto& field : kPostedFields)
    posted += std::string("  posted_") + field.first + " TEXT NOT NULL,\n";
  return "CREATE TABLE IF NOT EXISTS lessons (\n"
         "  id BIGSERIAL PRIMARY KEY,\n"
         "  folder TEXT NOT NULL,\n"
         "  course TEXT NOT NULL,\n"
         "  started TEXT NOT NULL,\n"
         "  answer_key BYTEA NOT NULL,\n"
         "  stages INTEGER NOT NULL,\n"
         "  pass_mark TEXT NOT NULL);\n"
         "CREATE TABLE IF NOT EXISTS results (\n"
         "  id BIGSERIAL PRIMARY KEY,\n"
         "  lesson BIGINT NOT NULL REFERENCES lessons(id),\n" +
         posted +
         "  computed_right INTEGER NOT NULL,\n"
         "  computed_questions INTEGER NOT NULL,\n"
         "  computed_percent INTEGER NOT NULL,\n"
         "  computed_passed INTEGER,\n"
         "  marks BIGINT NOT NULL,\n"
         "  address TEXT NOT NULL,\n"
         "  received TEXT NOT NULL);\n"
         "CREATE INDEX IF NOT EXISTS results_of_lesson ON results (lesson, id);\n"
         "CREATE TABLE IF NOT EXISTS lesson_questions (\n"
         "  lesson BIGINT NOT NULL REFERENCES lessons(id),\n"
         "  slot INTEGER NOT NULL,\n"
         "  text TEXT NOT NULL,\n"
         "  answer1 TEXT NOT NULL,\n"
         "  answer2 TEXT NOT NULL,\n"
         "  answer3 TEXT NOT NULL,\n"
         "  answer4 TEXT NOT NULL,\n"
         "  PRIMARY KEY (lesson, slot));\n"
         "CREATE INDEX IF NOT EXISTS lessons_of_folder ON lessons (folder, id);\n";
}

// Held for the schema's transaction, so that two servers starting at once make it one after the
// other ("CREATE TABLE IF NOT EXISTS" alone is no guard against that).
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7130256001)";

// A statement on a connection; throws ShellError naming `shown` with the reason.
class Runner {
 public:
  Runner(PGconn* connection, const std::string& shown) : connection_(connection), shown_(shown) {}

  Result run(const std::string& sql, const Params& params, const char* doing) const {
    const Libpq& pq = libpq();
    const std::vector<const char*> values = params.pointers();
    const std::vector<int> lengths = params.lengths();
    Result result(pq.execParams(connection_, sql.c_str(), params.count(), nullptr, values.data(),
                                lengths.data(), params.formats().data(), 0));
    check(result, doing);
    return result;
  }
  Result plain(const std::string& sql, const char* doing) const {
    Result result(libpq().exec(connection_, sql.c_str()));
    check(result, doing);
    return result;
  }

 private:
  void check(const Result& result, const char* doing) const {
    const Libpq& pq = libpq();
    const ExecStatusType status = result ? pq.resultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = result ? pq.errorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? pq.errorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string message =
        primary != nullptr ? primary : firstLine(pq.errorMessage(connection_));
    throw shell::ShellError(
        shown_,
        std::string(doing) + ": " +
            reasonOf(pq.status(connection_) == CONNECTION_OK && state != nullptr ? state : "",
                     message));
  }

  PGconn* connection_;
  const std::string& shown_;
};

std::string text(const Result& r, int row, int column) {
  return libpq().getvalue(r.get(), row, column);
}
std::int64_t number(const Result& r, int row, int column) {
  return integer(libpq().getvalue(r.get(), row, column));
}

}  // namespace

bool isPostgresAddress(const std::string& address) {
  return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

std::string addressWithoutPassword(const std::string& address) {
  std::string out = address;
  // "scheme://user:password@hosts/…": the authority ends at the first '/', '?' or '#' after
  // the scheme, and its user part at its last '@'.
  const std::size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    const std::size_t start = scheme + 3;
    std::size_t end = out.find_first_of("/?#", start);
    if (end == std::string::npos) end = out.size();
    const std::size_t at = out.rfind('@', end);
    if (at != std::string::npos && at >= start) {
      const std::size_t colon = out.find(':', start);
      if (colon != std::string::npos && colon < at) out.erase(colon, at - colon);
    }
  }
  // "…?password=secret&…" (any case of the name), each occurrence.
  for (std::size_t from = out.find('?'); from != std::string::npos && from < out.size();) {
    const std::size_t name = from + 1;
    std::size_t next = out.find('&', name);
    const std::size_t end = next == std::string::npos ? out.size() : next;
    std::string key = out.substr(name, std::min(end, out.find('=', name)) - name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "password") {
      out.erase(name, end - name + (next == std::string::npos ? 0 : 1));
      if (name >= out.size() && !out.empty()) out.pop_back();  // a '?' or '&' left last
      continue;
    }
    from = next;
  }
  return out;
}

PostgresStore::PostgresStore(std::string address)
    : address_(std::move(address)), shown_(addressWithoutPassword(address_)) {
  if (!libpq().missing.empty()) {
    throw shell::ShellError(
        shown_, "не найдена библиотека PostgreSQL (" + libpq().missing +
                    "): установите пакет libpq5 (sudo apt install libpq5) и запустите урок снова");
  }
  connect();
  try {
    transaction("не удалось создать таблицы уроков в базе данных", [this] {
      const Runner sql(connection_, shown_);
      sql.plain(kSchemaLock, "не удалось создать таблицы уроков в базе данных");
      sql.plain("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
                "не удалось создать таблицы уроков в базе данных");
      const Result read = sql.plain("SELECT COALESCE(MAX(version), 0) FROM schema_version",
                                    "не удалось прочитать версию таблиц уроков");
      const std::int64_t version = number(read, 0, 0);
      if (version > kSchemaVersion) {
        throw shell::ShellError(
            shown_, "таблицы уроков в этой базе записаны более новой версией редактора (версия " +
                        std::to_string(version) + ", эта программа знает версии до " +
                        std::to_string(kSchemaVersion) + "); запустите урок новой версией");
      }
      sql.plain(schema(), "не удалось создать таблицы уроков в базе данных");
      if (version != kSchemaVersion) {
        sql.plain("DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                      std::to_string(kSchemaVersion) + ")",
                  "не удалось записать версию таблиц уроков");
      }
    });
  } catch (...) {
    libpq().finish(connection_);
    throw;
  }
}

PostgresStore::~PostgresStore() {
  if (connection_ != nullptr) libpq().finish(connection_);
}

bool PostgresStore::connected() const {
  return connection_ != nullptr && libpq().status(connection_) == CONNECTION_OK;
}

void PostgresStore::connect() {
  const Libpq& pq = libpq();
  if (connection_ != nullptr) pq.finish(connection_);
  // Keywords before the address are its defaults, those after it override it: texts are UTF-8
  // whatever the server's or the system's default.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                            nullptr};
  const char* values[] = {"10", "test_editor", address_.c_str(), "UTF8", nullptr};
  connection_ = pq.connectdbParams(keywords, values, 1);
  if (connection_ == nullptr)
    throw shell::ShellError(shown_, "не удалось подключиться к серверу баз данных: нет памяти");
  if (pq.status(connection_) != CONNECTION_OK) {
    const std::string message = firstLine(pq.errorMessage(connection_));
    std::string reason;
    if (pq.needsPassword(connection_) != 0) {
      reason =
          "сервер требует пароль, а в адресе его нет "
          "(postgresql://пользователь:пароль@сервер/база)";
    } else if (message.find("password") != std::string::npos ||
               message.find("authentication") != std::string::npos ||
               message.find("пароль") != std::string::npos) {
      reason = "сервер не принял имя пользователя или пароль";
    } else if (message.find("does not exist") != std::string::npos ||
               message.find("не существует") != std::string::npos) {
      reason = "на сервере нет такой базы данных или такого пользователя";
    } else {
      reason =
          "сервер не отвечает по этому адресу (он не запущен, адрес или порт неверны, или его "
          "закрывает сеть)";
    }
    pq.finish(connection_);
    connection_ = nullptr;
    throw shell::ShellError(
        shown_, "не удалось подключиться к серверу баз данных: " + reason + " (" + message + ")");
  }
  // Each commit durable before it returns, whatever the server's default; the server's notices
  // ("relation already exists, skipping") kept off the lesson's lines.
  Runner(connection_, shown_)
      .plain("SET synchronous_commit TO on; SET client_min_messages TO warning",
             "не удалось подключиться к серверу баз данных");
}

void PostgresStore::transaction(const char* doing, const std::function<void()>& body) {
  if (!connected()) connect();
  const Runner sql(connection_, shown_);
  try {
    sql.plain("BEGIN", doing);
  } catch (const shell::ShellError&) {
    // A connection lost while idle (the server restarted) is found only now: nothing was done.
    if (connected()) throw;
    connect();
    Runner(connection_, shown_).plain("BEGIN", doing);
  }
  try {
    body();
    Runner(connection_, shown_).plain("COMMIT", doing);
  } catch (...) {
    if (connected()) {
      Result(libpq().exec(connection_, "ROLLBACK"));
    }
    throw;
  }
}

void PostgresStore::reading(const std::function<void()>& body) {
  if (!connected()) connect();
  try {
    body();
  } catch (const shell::ShellError&) {
    if (connected()) throw;
    connect();
    body();
  }
}

std::int64_t PostgresStore::addLesson(const LessonRecord& lesson) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = "не удалось записать урок в базу данных";
  std::int64_t id = 0;
  transaction(doing, [&] {
    const Runner sql(connection_, shown_);
    Params params;
    params.text(lesson.folder)
        .text(lesson.course)
        .text(lesson.started)
        .bytes(lesson.key)
        .number(lesson.stages)
        .text(lesson.passMark);
    const Result inserted = sql.run(
        "INSERT INTO lessons (folder, course, started, answer_key, stages, pass_mark) "
        "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
        params, doing);
    id = number(inserted, 0, 0);
    for (std::size_t slot = 0; slot < lesson.questions.size(); ++slot) {
      const QuestionText& q = lesson.questions[slot];
      Params row;
      row.number(id).number(static_cast<std::int64_t>(slot)).text(q.text);
      for (const std::string& answer : q.answers) row.text(answer);
      sql.run(
          "INSERT INTO lesson_questions (lesson, slot, text, answer1, answer2, answer3, answer4) "
          "VALUES ($1, $2, $3, $4, $5, $6, $7)",
          row, doing);
    }
  });
  return id;
}

std::int64_t PostgresStore::addResult(const ResultRecord& result) {
  return addResults({result}).front();
}

std::vector<std::int64_t> PostgresStore::addResults(const std::vector<ResultRecord>& results) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = results.size() == 1 ? "не удалось сохранить результат ученика"
                                          : "не удалось сохранить результаты учеников";
  const int columns = 1 + static_cast<int>(std::size(kPostedFields)) + kComputedColumns;
  std::string values = "$1";
  for (int i = 2; i <= columns; ++i) values += ", $" + std::to_string(i);
  const std::string insert =
      "INSERT INTO results (" + resultColumns() + ") VALUES (" + values + ") RETURNING id";
  std::vector<std::int64_t> ids;
  transaction(doing, [&] {
    ids.clear();
    const Runner sql(connection_, shown_);
    for (const ResultRecord& result : results) {
      Params params;
      params.number(result.lesson);
      for (const auto& field : kPostedFields) params.text(result.posted.*field.second);
      params.number(result.score.right).number(result.score.questions).number(result.score.percent);
      if (result.score.passed)
        params.number(*result.score.passed ? 1 : 0);
      else
        params.null();
      params.number(result.score.marks).text(result.address).text(result.received);
      ids.push_back(number(sql.run(insert, params, doing), 0, 0));
    }
  });
  return ids;
}

namespace {

constexpr const char* kLessonColumns =
    "id, folder, course, started, encode(answer_key, 'hex'), stages, pass_mark";

LessonRecord lessonOf(const Result& r, int row) {
  LessonRecord l;
  l.id = number(r, row, 0);
  l.folder = text(r, row, 1);
  l.course = text(r, row, 2);
  l.started = text(r, row, 3);
  l.key = fromHex(libpq().getvalue(r.get(), row, 4));
  l.stages = static_cast<int>(number(r, row, 5));
  l.passMark = text(r, row, 6);
  return l;
}

// The questions of a query of (lesson, slot, text, answer1..4) into the lessons `into` finds.
void questionsInto(const Result& r, const std::function<LessonRecord*(std::int64_t)>& into) {
  for (int row = 0; row < libpq().ntuples(r.get()); ++row) {
    LessonRecord* lesson = into(number(r, row, 0));
    const std::int64_t slot = number(r, row, 1);
    if (lesson == nullptr || slot < 0 || slot >= shell::kAnswerSlots) continue;
    if (lesson->questions.size() <= static_cast<std::size_t>(slot))
      lesson->questions.resize(slot + 1);
    QuestionText& q = lesson->questions[static_cast<std::size_t>(slot)];
    q.text = text(r, row, 2);
    for (std::size_t i = 0; i < q.answers.size(); ++i)
      q.answers[i] = text(r, row, 3 + static_cast<int>(i));
  }
}

}  // namespace

std::vector<LessonRecord> PostgresStore::lessons() {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = "не удалось прочитать уроки из базы данных";
  std::vector<LessonRecord> out;
  reading([&] {
    out.clear();
    const Runner sql(connection_, shown_);
    // One snapshot for both queries: a lesson added meanwhile is in both or in neither.
    sql.plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", doing);
    try {
      const Result rows = sql.plain(
          std::string("SELECT ") + kLessonColumns + " FROM lessons ORDER BY id DESC", doing);
      for (int row = 0; row < libpq().ntuples(rows.get()); ++row)
        out.push_back(lessonOf(rows, row));
      std::map<std::int64_t, LessonRecord*> byId;
      for (LessonRecord& l : out) byId[l.id] = &l;
      questionsInto(
          sql.plain(
              "SELECT lesson, slot, text, answer1, answer2, answer3, answer4 FROM lesson_questions "
              "ORDER BY lesson, slot",
              doing),
          [&byId](std::int64_t id) {
            const auto at = byId.find(id);
            return at == byId.end() ? nullptr : at->second;
          });
      sql.plain("COMMIT", doing);
    } catch (...) {
      if (connected()) Result(libpq().exec(connection_, "ROLLBACK"));
      throw;
    }
  });
  return out;
}

std::vector<ResultRecord> PostgresStore::results(std::int64_t lesson) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = "не удалось прочитать результаты из базы данных";
  std::vector<ResultRecord> out;
  reading([&] {
    out.clear();
    const Result rows = Runner(connection_, shown_)
                            .run("SELECT id, " + resultColumns() +
                                     " FROM results WHERE lesson = $1 ORDER BY id DESC",
                                 Params().number(lesson), doing);
    for (int row = 0; row < libpq().ntuples(rows.get()); ++row) {
      ResultRecord& r = out.emplace_back();
      r.id = number(rows, row, 0);
      r.lesson = number(rows, row, 1);
      int column = 2;
      for (const auto& field : kPostedFields) r.posted.*field.second = text(rows, row, column++);
      r.score.right = static_cast<int>(number(rows, row, column++));
      r.score.questions = static_cast<int>(number(rows, row, column++));
      r.score.percent = static_cast<int>(number(rows, row, column++));
      if (libpq().getisnull(rows.get(), row, column) == 0)
        r.score.passed = number(rows, row, column) != 0;
      ++column;
      r.score.marks = static_cast<unsigned>(number(rows, row, column++));
      r.address = text(rows, row, column++);
      r.received = text(rows, row, column++);
    }
  });
  return out;
}

std::optional<LessonRecord> PostgresStore::lesson(std::int64_t id) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = "не удалось прочитать урок из базы данных";
  std::optional<LessonRecord> out;
  reading([&] {
    out.reset();
    const Runner sql(connection_, shown_);
    const Result rows =
        sql.run(std::string("SELECT ") + kLessonColumns + " FROM lessons WHERE id = $1",
                Params().number(id), doing);
    if (libpq().ntuples(rows.get()) == 0) return;
    out = lessonOf(rows, 0);
    LessonRecord& l = *out;
    questionsInto(
        sql.run(
            "SELECT lesson, slot, text, answer1, answer2, answer3, answer4 FROM lesson_questions "
            "WHERE lesson = $1 ORDER BY slot",
            Params().number(id), doing),
        [&l](std::int64_t) { return &l; });
  });
  return out;
}

std::vector<LessonSummary> PostgresStore::lessonList(const std::optional<std::string>& folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = "не удалось прочитать список уроков из базы данных";
  std::vector<LessonSummary> out;
  reading([&] {
    out.clear();
    // A pupil is a name and a class; the name's length in front keeps two pairs from meeting in
    // one text ("ab" + "c" and "a" + "bc").
    Params params;
    if (folder) params.text(*folder);
    const Result rows =
        Runner(connection_, shown_)
            .run(
                std::string("SELECT l.id, l.folder, l.course, l.started, l.stages, COUNT(r.id), "
                            "COUNT(DISTINCT length(r.posted_student) || ':' || r.posted_student || "
                            "r.posted_group) "
                            "FROM lessons l LEFT JOIN results r ON r.lesson = l.id ") +
                    (folder ? "WHERE l.folder = $1 " : "") + "GROUP BY l.id ORDER BY l.id DESC",
                params, doing);
    for (int row = 0; row < libpq().ntuples(rows.get()); ++row) {
      LessonSummary& l = out.emplace_back();
      l.id = number(rows, row, 0);
      l.folder = text(rows, row, 1);
      l.course = text(rows, row, 2);
      l.started = text(rows, row, 3);
      l.stages = static_cast<int>(number(rows, row, 4));
      l.results = static_cast<int>(number(rows, row, 5));
      l.pupils = static_cast<int>(number(rows, row, 6));
    }
  });
  return out;
}

bool PostgresStore::deleteLesson(std::int64_t id) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const char* doing = "не удалось удалить урок из базы данных";
  bool deleted = false;
  transaction(doing, [&] {
    const Runner sql(connection_, shown_);
    for (const char* statement :
         {"DELETE FROM results WHERE lesson = $1", "DELETE FROM lesson_questions WHERE lesson = $1",
          "DELETE FROM lessons WHERE id = $1"}) {
      const Result done = sql.run(statement, Params().number(id), doing);
      deleted = integer(libpq().cmdTuples(done.get())) > 0;
    }
  });
  return deleted;
}

}  // namespace lesson
