// The lesson's rules on bytes alone: what a request may read, the form's decoding, the score
// worked out again, the key as the quiz reads it, the table, the limit on results.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "lesson/Form.h"
#include "lesson/Lesson.h"
#include "lesson/Network.h"
#include "lesson/Pages.h"
#include "lesson/Rows.h"
#include "lesson/Score.h"
#include "lesson/Serve.h"
#include "lesson/Target.h"
#include "shell/Disk.h"
#include "shell/ShellError.h"
#include "support/Fixtures.h"

namespace lesson {
namespace {

Files modelFiles() {
  Files files;
  for (const char* name : {"index.html", "index1.html", "title.html", "1.js", "0/0.html", "0/9.html",
                           "5/3.html", "pics/1.gif", "pics/8.gif"}) {
    files[name] = name;
  }
  return files;
}

TEST(Target, HostileTargetsAreRefusedAndTheTestsFilesServed) {
  const Files files = modelFiles();
  const std::pair<std::string, Target::Kind> refused[] = {
      {"/../1.js", Target::NotFound},
      {"/%2e%2e/1.js", Target::NotFound},
      {"/.%2e/1.js", Target::NotFound},
      {"/%252e%252e/1.js", Target::NotFound},  // decoded once: "%2e%2e" is a name the test lacks
      {"/./1.js", Target::NotFound},
      {"/0/./0.html", Target::NotFound},
      {"/pics/../1.js", Target::NotFound},
      {"/..%2f1.js", Target::Malformed},
      {"/..%5c1.js", Target::Malformed},
      {"/..%5C1.js", Target::Malformed},
      {"/0%2f0.html", Target::Malformed},
      {"/0\\..\\..\\x", Target::NotFound},
      {"/0\\0.html", Target::NotFound},
      {"/C:/Windows/win.ini", Target::NotFound},
      {"/c:%5cwindows%5cwin.ini", Target::Malformed},
      {"/1.js::$DATA", Target::NotFound},
      {"//etc/passwd", Target::NotFound},
      {"//1.js", Target::NotFound},
      {"/0//0.html", Target::NotFound},
      {"/0/0.html/", Target::NotFound},
      {"/.editor-history/1-0-p.rec", Target::NotFound},
      {"/.0-1.html.tmp", Target::NotFound},
      {"/0/", Target::NotFound},
      {"/0", Target::NotFound},
      {"/pics", Target::NotFound},
      {"/pics/", Target::NotFound},
      {"/INDEX.HTML", Target::NotFound},
      {"/Pics/1.gif", Target::NotFound},
      {"/index.html%20", Target::NotFound},
      {"/etc/passwd", Target::NotFound},
      {"/%00", Target::Malformed},
      {"/index.html%00.gif", Target::Malformed},
      {"/1.js%0d%0aX: y", Target::Malformed},
      {"/%c0%ae%c0%ae/1.js", Target::Malformed},  // an overlong "..", no UTF-8
      {"/%e0%80%ae/1.js", Target::Malformed},
      {"/%ed%a0%80", Target::Malformed},           // half of a surrogate pair
      {"/%ff.html", Target::Malformed},
      {"/%", Target::Malformed},
      {"/1.js%2", Target::Malformed},
      {"/%zz", Target::Malformed},
      {"/%%32%65", Target::Malformed},
      {"", Target::Malformed},
      {"*", Target::Malformed},
      {"1.js", Target::Malformed},
      {"http://evil.example/1.js", Target::Malformed},
      {"?/1.js", Target::Malformed},
  };
  for (const auto& [target, kind] : refused) {
    const Target got = targetFile(target, files);
    EXPECT_EQ(got.kind, kind) << target << " gave «" << got.name << "»";
    EXPECT_TRUE(got.name.empty()) << target;
  }
  const std::pair<std::string, std::string> served[] = {
      {"/", "index.html"},          {"/?x=../1.js", "index.html"}, {"/#/../x", "index.html"},
      {"/index.html?v=2#top", "index.html"}, {"/1.js", "1.js"},   {"/%31.js", "1.js"},
      {"/0/9.html", "0/9.html"},    {"/5/3.html?", "5/3.html"},   {"/pics/8.gif", "pics/8.gif"},
  };
  for (const auto& [target, name] : served) {
    const Target got = targetFile(target, files);
    EXPECT_EQ(got.kind, Target::File) << target;
    EXPECT_EQ(got.name, name) << target;
  }
  EXPECT_EQ(contentTypeOf("0/3.html"), "text/html; charset=windows-1251");
  EXPECT_EQ(contentTypeOf("1.js"), "text/javascript; charset=windows-1251");
  EXPECT_EQ(contentTypeOf("pics/3.gif"), "image/gif");
}

// A form as a browser posts the quiz's page: Windows-1251, characters beyond it as references.
TEST(Form, EveryFieldIsDecodedToUtf8AsTheBrowserEncodedIt) {
  const Posted posted = decodeForm(
      "course=%CE%F1%ED%EE%E2%FB+%26%238730%3B&inspector=%CC%CE&student=%C8%E2%E0%ED%EE%E2+%C8%E2%E0%ED"
      "&group=9%C0&stages=6&questions=60&right=12&percent=20&pass=60&passed=0&minutes=45&elapsed=125"
      "&finished=complete&date=2024-05-14T08%3A30%3A00.000Z&answers=1%2C3%2C0&marks=100");
  Posted expected;
  expected.course = "Основы √";
  expected.inspector = "МО";
  expected.student = "Иванов Иван";
  expected.group = "9А";
  expected.stages = "6";
  expected.questions = "60";
  expected.right = "12";
  expected.percent = "20";
  expected.pass = "60";
  expected.passed = "0";
  expected.minutes = "45";
  expected.elapsed = "125";
  expected.finished = "complete";
  expected.date = "2024-05-14T08:30:00.000Z";
  expected.answers = "1,3,0";
  expected.marks = "100";
  EXPECT_EQ(posted, expected);

  const std::pair<std::string, std::string> values[] = {
      {"%D0%98%D0%B2%D0%B0%D0%BD", "Иван"},                   // UTF-8, from a page read as UTF-8
      {"%26%23128512%3B+%26%238730%3B", "😀 √"},               // references of the browser
      {"%26%2365%3B%26amp%3B", "&#65;&amp;"},                   // references the code page has: as typed
      {"%3Cb%3E%C8%3C%2Fb%3E%3Cscript%3E", "<b>И</b><script>"},  // markup kept as text
      {"a+b%2Bc", "a b+c"},
      {"100%25+%zz+%", "100% %zz %"},                           // a broken escape stays as it is
      {"%C0%E0%B8%A8", "АаёЁ"},                                 // bytes that are no UTF-8: the code page
      {"", ""},
  };
  for (const auto& [encoded, text] : values) EXPECT_EQ(formValue(encoded), text) << encoded;

  // The first of a repeated field, unknown and nameless ones ignored, a field without '=' empty.
  const Posted odd = decodeForm("student=%C0&student=B&x=1&=2&&group&stu%64ent=C&right=5");
  EXPECT_EQ(odd.student, "А");
  EXPECT_EQ(odd.group, "");
  EXPECT_EQ(odd.right, "5");
  EXPECT_EQ(odd.course, "");
  EXPECT_TRUE(isFormType("application/x-www-form-urlencoded"));
  EXPECT_TRUE(isFormType("Application/X-WWW-Form-Urlencoded; charset=windows-1251"));
  EXPECT_FALSE(isFormType("multipart/form-data; boundary=x"));
  EXPECT_FALSE(isFormType(""));
  EXPECT_EQ(escapedHtml("<b a=\"1\">&'</b>"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;&lt;/b&gt;");
}

// A key of three stages: slot s answers s % 4 + 1, the pass mark 60.
Key threeStages() {
  Key key;
  key.stages = 3;
  for (int slot = 0; slot < shell::kAnswerSlots; ++slot) key.answers[slot] = support::fixtureAnswer(slot);
  key.passMark = "60";
  key.pass = 60;
  return key;
}

std::string answersOf(int count, int wrong = 0, const std::string& instead = "") {
  std::string out;
  for (int slot = 0; slot < count; ++slot) {
    std::string answer = support::fixtureAnswer(slot);
    if (slot < wrong) answer = instead.empty() ? support::fixtureAnswer(slot + 1) : instead;
    out += (slot ? "," : "") + answer;
  }
  return out;
}

Posted claim(const std::string& answers, const std::string& right, const std::string& percent) {
  Posted p;
  p.course = "Курс";
  p.questions = "30";
  p.answers = answers;
  p.right = right;
  p.percent = percent;
  return p;
}

TEST(Score, AnswersAreScoredAgainstTheKeyAndEveryOddityIsMarked) {
  const Key key = threeStages();
  struct Case {
    const char* what;
    Posted posted;
    Score expected;
  };
  Posted other = claim(answersOf(30), "30", "100");
  other.course = "Другой курс";
  Posted fewer = claim(answersOf(30), "30", "100");
  fewer.questions = "20";
  std::string unusual = answersOf(30);
  unusual.replace(0, 1, "5");
  const Case cases[] = {
      {"all right", claim(answersOf(30), "30", "100"), {30, 30, 100, true, 0}},
      {"mixed: 12 wrong, the pass mark just met", claim(answersOf(30, 12), "18", "60"), {18, 30, 60, true, 0}},
      {"one more wrong, the pass mark missed", claim(answersOf(30, 13), "17", "56"), {17, 30, 56, false, 0}},
      {"unanswered as 0", claim(answersOf(30, 10, "0"), "20", "66"), {20, 30, 66, true, 0}},
      {"short list", claim(answersOf(25), "25", "83"), {25, 30, 83, true, AnswerCount}},
      {"long list, the extra answer not counted", claim(answersOf(31), "30", "100"), {30, 30, 100, true, AnswerCount}},
      {"no answers", claim("", "0", "0"), {0, 30, 0, false, AnswerCount}},
      {"out of range", claim(unusual, "29", "96"), {29, 30, 96, true, BadAnswer}},
      {"not numbers", claim(answersOf(30, 3, "x"), "27", "90"), {27, 30, 90, true, BadAnswer}},
      {"spaced and padded", claim(answersOf(30, 2, " 3"), "28", "93"), {28, 30, 93, true, BadAnswer}},
      // "-1,," puts every later answer two places on: none of them is right where it stands.
      {"negative and empty", claim("-1,," + answersOf(28), "0", "0"), {0, 30, 0, false, BadAnswer}},
      {"a forged right=60", claim(answersOf(30, 20), "60", "100"), {10, 30, 33, false, ClaimDiffers}},
      {"a forged percent", claim(answersOf(30), "30", "99"), {30, 30, 100, true, ClaimDiffers}},
      {"another course", other, {30, 30, 100, true, OtherTest}},
      {"another number of questions", fewer, {30, 30, 100, true, OtherTest}},
  };
  for (const Case& c : cases) {
    const Score got = scoreAgain(key, "Курс", c.posted);
    EXPECT_EQ(got.right, c.expected.right) << c.what;
    EXPECT_EQ(got.percent, c.expected.percent) << c.what;
    EXPECT_EQ(got.questions, 30) << c.what;
    EXPECT_EQ(got.passed, c.expected.passed) << c.what;
    EXPECT_EQ(got.marks, c.expected.marks) << c.what;
  }
  Key noPass = key;
  noPass.pass.reset();
  EXPECT_EQ(scoreAgain(noPass, "Курс", claim(answersOf(30), "30", "100")).passed, std::nullopt);
  Key none = key;
  none.stages = 0;
  const Score empty = scoreAgain(none, "Курс", claim("", "0", "0"));
  EXPECT_EQ(empty.questions, 0);
  EXPECT_EQ(empty.passed, std::nullopt);
  EXPECT_EQ(empty.marks, static_cast<unsigned>(OtherTest));

  Posted forged = claim(answersOf(25) + ",7", "60", "100");
  forged.course = "Другой";
  EXPECT_EQ(markWords(scoreAgain(key, "Курс", forged), forged),
            (std::vector<std::string>{"форма другого теста: курс «Другой», вопросов «30»", "ответов 26, а вопросов 30",
                                      "есть ответ не от 0 до 4", "прислано «60 правильных, 100 %», а по ответам 25, 83 %"}));
}

TEST(Score, TheKeyIsReadAsTheQuizReadsIt) {
  const Key model = readKey(support::readBytes(fs::path(MODEL_SHELL_DIR) / "1.js"));
  EXPECT_EQ(model.stages, 6);
  EXPECT_EQ(model.pass, 60.0);
  EXPECT_EQ(model.answers[0], "3");
  EXPECT_EQ(model.answers[1], "2");

  std::vector<std::string> lines = support::answerKeyLines(6);
  const auto keyWith = [&lines](std::size_t line, const std::string& value) {
    std::vector<std::string> l = lines;
    l[line] = value;
    return readKey(support::crlfJoin(l));
  };
  const std::pair<std::string, int> stages[] = {{"6", 6}, {" 4,9 ", 4}, {"12", 10}, {"-3", 0}, {"шесть", 0}, {"", 0}};
  for (const auto& [line, count] : stages) EXPECT_EQ(keyWith(1, line).stages, count) << line;
  EXPECT_EQ(keyWith(7, "55,5").pass, 55.5);
  EXPECT_EQ(keyWith(7, "").pass, std::nullopt);
  EXPECT_EQ(keyWith(10, "\t2\xA0 ").answers[0], "2");
  lines.resize(100);
  EXPECT_THROW(readKey(support::crlfJoin(lines)), shell::ShellError);
}

TEST(Rows, APupilIsOneRowWithTheLastResultAndTheCountOfThem) {
  const auto result = [](std::string student, std::string group, int right, std::string elapsed, std::string received) {
    ResultRecord r;
    r.posted.student = std::move(student);
    r.posted.group = std::move(group);
    r.posted.elapsed = std::move(elapsed);
    r.posted.right = std::to_string(right);
    r.score = {right, 30, right * 100 / 30, right >= 18, right == 7 ? unsigned(ClaimDiffers) : 0u};
    r.received = std::move(received);
    return r;
  };
  const std::vector<ResultRecord> newestFirst = {
      result("Петров", "9А", 20, "125", "2024-05-14T08:40:00Z"),
      result("Иванов", "9Б", 7, "61", "2024-05-14T08:35:00Z"),
      result("Петров", "9А", 12, "600", "2024-05-14T08:30:00Z"),
      result("Петров", "9Б", 30, "5 мин", "2024-05-14T08:20:00Z"),
  };
  const std::vector<Row> rows = tableRows(newestFirst);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].student + rows[0].group, "Петров9А");
  EXPECT_EQ(rows[0].right, 20);
  EXPECT_EQ(rows[0].times, 2);
  EXPECT_EQ(rows[1].times, 1);
  EXPECT_EQ(rows[1].marks, std::vector<std::string>{"прислано «7 правильных,  %», а по ответам 7, 23 %"});
  EXPECT_EQ(rows[2].group, "9Б");
  EXPECT_EQ(rows[2].elapsed, "5 мин");

  // The time of day in the computer's zone, set to UTC (the POSIX form both C libraries read).
  const support::Env utc("TZ", "UTC0");
#ifdef _WIN32
  _tzset();
#else
  ::tzset();
#endif
  EXPECT_EQ(tableCells(rows[0]),
            (std::vector<std::string>{"Петров", "9А", "20 из 30", "66 %", "да", "2:05", "08:40:00", "", "2"}));
  EXPECT_EQ(tableCells(rows[1])[4], "нет");
  EXPECT_EQ(tableCells(rows[1])[5], "1:01");
  Row unknown = rows[2];
  unknown.passed.reset();
  EXPECT_EQ(tableCells(unknown)[4], "—");
  EXPECT_EQ(tableCaptions().size(), tableCells(unknown).size());

  using namespace std::chrono;
  const system_clock::time_point when = sys_days{year{2024} / 2 / 29} + hours{23} + minutes{5} + seconds{9};
  EXPECT_EQ(isoUtc(when), "2024-02-29T23:05:09Z");
  EXPECT_EQ(parseIsoUtc("2024-02-29T23:05:09Z"), when);
  for (const char* bad : {"2023-02-29T23:05:09Z", "2024-02-29 23:05:09", "2024-02-29T25:05:09Z", ""}) {
    EXPECT_EQ(parseIsoUtc(bad), std::nullopt) << bad;
  }

  // The line a lesson without a window prints per result: what a pupil typed never breaks it
  // into two lines, shifts its columns or commands the terminal.
  ResultRecord typed = result("Иванов\nРезультат\tподделка\x1b[2J\x7f\u0085", "9\rА", 7, "61", "2024-02-29T23:05:09Z");
  EXPECT_EQ(resultLine(typed),
            "Результат\t2024-02-29 23:05:09\tИванов Результат подделка [2J  \t9 А\t7 из 30\t23 %\t"
            "прислано «7 правильных,  %», а по ответам 7, 23 %");
  typed.score.marks = 0;
  typed.received = "когда-то";
  EXPECT_EQ(resultLine(typed), "Результат\tкогда-то\tИванов Результат подделка [2J  \t9 А\t7 из 30\t23 %\t—");
}

TEST(Serve, TheArgumentsAreReadInAnyOrderAndEveryMistakeIsNamedInRussian) {
  const ServeOptions defaults;
  ServeOptions o = parseServeArguments({"--data", "/var/lib/тест", "/srv/тест", "--port=8100"});
  EXPECT_EQ(o.test, shell::fromUtf8("/srv/тест"));
  EXPECT_EQ(o.data, shell::fromUtf8("/var/lib/тест"));
  EXPECT_TRUE(o.portGiven);
  EXPECT_EQ(o.lesson.server.firstPort, 8100);
  EXPECT_EQ(o.lesson.server.lastPort, 8100);
  EXPECT_EQ(o.lesson.server.listen, defaults.lesson.server.listen);
  EXPECT_EQ(o.lesson.resultsPerMinute, defaults.lesson.resultsPerMinute);
  o = parseServeArguments({"тест", "--results-per-minute", "500", "--max-results", "10"});
  EXPECT_FALSE(o.portGiven);
  EXPECT_EQ(o.lesson.server.firstPort, 8090);
  EXPECT_TRUE(o.data.empty());
  EXPECT_EQ(o.lesson.resultsPerMinute, 500);
  EXPECT_EQ(o.lesson.maxResults, 10u);
  EXPECT_TRUE(o.database.empty());
#ifdef EDITOR_POSTGRES
  for (const char* address : {"postgresql://учитель:пароль@школа/уроки?sslmode=require", "postgres:///lessons"}) {
    o = parseServeArguments({"--database", address, "тест"});
    EXPECT_EQ(o.database, address);
    EXPECT_TRUE(o.data.empty());
  }
#endif

  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } wrong[] = {
      {{}, "не названа папка теста"},
      {{"--port", "8090"}, "не названа папка теста"},
      {{"тест", "--port"}, "после --port не хватает значения"},
      {{"тест", "--port", "0"}, "после --port нужно целое число от 1 до 65535, а не «0»"},
      {{"тест", "--port", "65536"}, "а не «65536»"},
      {{"тест", "--port=80a"}, "а не «80a»"},
      {{"тест", "--port", "-1"}, "а не «-1»"},
      {{"тест", "--data="}, "после --data нужна папка"},
      {{"тест", "--max-results", "0"}, "после --max-results нужно целое число от 1"},
#ifdef EDITOR_POSTGRES
      // A database server's address, never shown with its password.
      {{"тест", "--database", "x"}, "нужен адрес сервера PostgreSQL вида postgresql://"},
      {{"тест", "--database=mysql://u:secret@host/db"}, "а не «mysql://u@host/db»"},
      {{"тест", "--database", "postgresql://host/db", "--data", "/var/lib"}, "и папка для базы (--data), и сервер"},
#else
      {{"тест", "--database", "postgresql://host/db"}, "хранит результаты только в SQLite"},
#endif
      {{"тест", "--databases", "x"}, "неизвестный параметр «--databases»"},
      {{"тест", "другой"}, "папка теста названа дважды: «тест» и «другой»"},
  };
  for (const auto& w : wrong) {
    try {
      parseServeArguments(w.arguments);
      ADD_FAILURE() << "taken: " << w.named;
    } catch (const shell::ShellError& e) {
      EXPECT_NE(e.problem().find(w.named), std::string::npos) << e.what();
      EXPECT_NE(e.problem().find("test_editor --serve <папка теста>"), std::string::npos) << e.what();
    }
  }
}

TEST(Limits, ResultsPerAddressPerMinuteAndTheAddressesRememberedAreBounded) {
  RateLimit limit(3, 2);
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const auto at = [t0](int seconds) { return t0 + std::chrono::seconds(seconds); };
  EXPECT_TRUE(limit.allow("10.0.0.1", at(0)));
  EXPECT_TRUE(limit.allow("10.0.0.1", at(10)));
  EXPECT_TRUE(limit.allow("10.0.0.1", at(20)));
  EXPECT_FALSE(limit.allow("10.0.0.1", at(30)));
  EXPECT_TRUE(limit.allow("10.0.0.2", at(30)));   // another computer
  EXPECT_FALSE(limit.allow("10.0.0.3", at(30)));  // a third while both are remembered
  EXPECT_TRUE(limit.allow("10.0.0.1", at(61)));   // the first of its minute has gone
  EXPECT_FALSE(limit.allow("10.0.0.1", at(62)));
  EXPECT_TRUE(limit.allow("10.0.0.3", at(95)));   // 10.0.0.2 forgotten
}

TEST(Network, PupilsGetTheAddressesListenedOnLanFirst) {
  const std::vector<std::string> local = {"127.0.0.1", "fe80::1", "::1", "2001:db8::5", "192.168.1.5", "10.0.0.2"};
  EXPECT_EQ(pupilAddresses(local, {"0.0.0.0", "::"}, 8090),
            (std::vector<std::string>{"http://192.168.1.5:8090/", "http://10.0.0.2:8090/",
                                      "http://[2001:db8::5]:8090/", "http://127.0.0.1:8090/", "http://[::1]:8090/"}));
  EXPECT_EQ(pupilAddresses(local, {"0.0.0.0"}, 8091),
            (std::vector<std::string>{"http://192.168.1.5:8091/", "http://10.0.0.2:8091/", "http://127.0.0.1:8091/"}));
  EXPECT_EQ(pupilAddresses(local, {"127.0.0.1", "::1"}, 8092),
            (std::vector<std::string>{"http://127.0.0.1:8092/", "http://[::1]:8092/"}));
  // In the order Windows lists its interfaces, the IPv6 ones first: the same pages.
  const std::vector<std::string> windows = {"::1", "fe80::1", "2001:db8::5", "127.0.0.1", "10.0.0.2"};
  EXPECT_EQ(pupilAddresses(windows, {"0.0.0.0", "::"}, 8093),
            (std::vector<std::string>{"http://10.0.0.2:8093/", "http://[2001:db8::5]:8093/", "http://127.0.0.1:8093/",
                                      "http://[::1]:8093/"}));
  EXPECT_EQ(urlHost("::ffff:10.0.0.7"), "10.0.0.7");
  EXPECT_EQ(urlHost("2001:db8::5"), "[2001:db8::5]");
  // This computer's own list holds its loopback.
  const std::vector<std::string> own = localAddresses();
  EXPECT_NE(std::find(own.begin(), own.end(), "127.0.0.1"), own.end());
}

}  // namespace
}  // namespace lesson
