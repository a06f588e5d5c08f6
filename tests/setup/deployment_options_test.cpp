// The options of an unattended deployment as the command line gives them, the fixed
// answers of the boxes nobody sees, and the setup log's own format.
#include "setup/deployment_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/setup_log.h"
#include "tests/setup/setup_test_support.h"

namespace {

// One row of the table: a command line, the status read_deployment_options should return for it,
// and the value each option field should hold afterwards; in the refused rows every field is
// expected to stay unset.
struct options_case {
  const char* command_line;
  options_status status;
  bool log;
  const char* log_path;
  bool suppress;
  bool address_given;
  const char* address;
};

const std::string address_99 = "http://" + std::string(88, 'a') + ".cn/";
const std::string address_100 = "http://" + std::string(89, 'a') + ".cn/";
const std::string line_99 = "kdczxumd27 /URL=" + address_99;
const std::string line_100 = "kdczxumd27 /URL=" + address_100;

// The control-character row is split into two literals so that the hex escape stops after 01 and
// does not take in the following b.
const options_case options_cases[] = {
    // Nothing new on the line: nothing set.
    {"", options_status::usable, false, "", false, false, ""},
    {"kdczxumd27", options_status::usable, false, "", false, false, ""},
    {"/kdczxumd27 /x /logfile", options_status::usable, false, "", false, false, ""},
    // Names in any case; quotes whole or after "=", blanks inside quotes kept.
    {"kdczxumd27 /LOG=\"C:\\my logs\\a.log\"", options_status::usable, true, "C:\\my logs\\a.log",
     false, false, ""},
    {"\"/log=C:\\my logs\\a.log\" kdczxumd27", options_status::usable, true, "C:\\my logs\\a.log",
     false, false, ""},
    {"kdczxumd27 /Log=C:\\a.log /SuppressMsgBoxes", options_status::usable, true, "C:\\a.log", true,
     false, ""},
    {"kdczxumd27 /LOG", options_status::usable, true, "", false, false, ""},
    {"kdczxumd27 /LOG=", options_status::usable, true, "", false, false, ""},
    {"kdczxumd27\t/SUPPRESSMSGBOXES\t/url=http://www.example.org/", options_status::usable, false,
     "", true, true, "http://www.example.org/"},
    {"kdczxumd27 /URL=\"http://www.example.org/a b\"", options_status::usable, false, "", false,
     true, "http://www.example.org/a b"},
    // An empty address clears the stored one, as an empty field does.
    {"kdczxumd27 /URL=", options_status::usable, false, "", false, true, ""},
    // The last of two counts.
    {"kdczxumd27 /URL=http://a/ /URL=http://b/ /LOG=C:\\1 /LOG=C:\\2", options_status::usable, true,
     "C:\\2", false, true, "http://b/"},
    {line_99.c_str(), options_status::usable, false, "", false, true, address_99.c_str()},
    // Refused: longer than the field, a control character, no "=".
    {line_100.c_str(), options_status::address_refused, false, "", false, false, ""},
    {"kdczxumd27 /URL=\"http://a\x01"
     "b/\"",
     options_status::address_refused, false, "", false, false, ""},
    {"kdczxumd27 \"/URL=http://a\tb/\"", options_status::address_refused, false, "", false, false,
     ""},
    {"kdczxumd27 /URL", options_status::address_refused, false, "", false, false, ""},
};

}  // namespace

TEST(DeploymentOptions, TableOfCommandLines) {
  for (const options_case& c : options_cases) {
    // All rows run inside one test, so the trace names the command line of any row that fails.
    SCOPED_TRACE(c.command_line);
    // A fresh options value for each row, so no row's result depends on what an earlier row set.
    deployment_options options;
    EXPECT_EQ(c.status, read_deployment_options(c.command_line, &options));
    EXPECT_EQ(c.log, options.log);
    EXPECT_STREQ(c.log_path, options.log_path);
    EXPECT_EQ(c.suppress, options.suppress_boxes);
    EXPECT_EQ(c.address_given, options.address_given);
    EXPECT_STREQ(c.address, options.address);
  }
}

TEST(DeploymentOptions, ALogPathLongerThanWindowsTakesIsRefused) {
  // "C:\" plus MAX_PATH letters is 263 characters, already past MAX_PATH (260) before any
  // terminator.
  const std::string line = "kdczxumd27 /LOG=C:\\" + std::string(MAX_PATH, 'x');
  deployment_options options;
  EXPECT_EQ(options_status::log_path_refused, read_deployment_options(line.c_str(), &options));
  // A refused log path leaves logging off rather than half set.
  EXPECT_FALSE(options.log);
}

// With no one to click, the answer is the style's default button: the first one unless
// MB_DEFBUTTON2 or MB_DEFBUTTON3 picks the second or third, so MB_YESNO | MB_DEFBUTTON2 gives
// IDNO.
TEST(DeploymentOptions, SuppressedBoxesTakeTheirDefaultButton) {
  struct answer_case {
    UINT style;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (const answer_case& c : cases) EXPECT_EQ(c.answer, unattended_answer(c.style)) << c.style;
}

TEST(SetupLog, Utf8WithMarkCrLfLinesEachWithTheTime) {
  const std::string path = "C:\\setup_log_test.log";
  // The earlier file is there so the test can show that opening replaces it: only the mark and
  // three new lines may follow.
  ASSERT_TRUE(write_file(path, "an earlier log, to be replaced"));
  ASSERT_TRUE(open_setup_log(path.c_str()));
  log_line("plain %d", 7);
  log_wide_line(L"wide %ls", L"智能映舟");
  log_line("two\r\nlines");
  close_setup_log();
  // Writing after the close must add nothing; the count of exactly three lines checks this.
  log_line("after the close");
  const std::string text = read_file(path);
  ASSERT_GE(text.size(), 3u);
  // EF BB BF is the UTF-8 byte-order mark.
  EXPECT_EQ("\xEF\xBB\xBF", text.substr(0, 3));
  std::vector<std::string> lines;
  // Splitting starts past the mark; text after the last CR LF has no terminator and fails the
  // check below.
  for (size_t at = 3; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(std::string::npos, end) << "every line ends with CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // The wide text is expected as UTF-8 bytes, and the CR LF inside a message becomes two blanks,
  // so one call is always one line.
  const char* expected[] = {"plain 7", "wide \xE6\x99\xBA\xE8\x83\xBD\xE6\x98\xA0\xE8\x88\x9F",
                            "two  lines"};
  ASSERT_EQ(3u, lines.size());
  SYSTEMTIME now;
  GetLocalTime(&now);
  char year[8];
  // Only the year is compared, as four digits and a dash; the rest of the time is checked by its
  // separators.
  std::snprintf(year, sizeof year, "%04u-", now.wYear);
  for (size_t i = 0; i < lines.size(); ++i) {
    // "YYYY-MM-DD HH:MM:SS.mmm " then the text.
    ASSERT_GT(lines[i].size(), 24u) << lines[i];
    EXPECT_EQ(year, lines[i].substr(0, 5));
    EXPECT_EQ(' ', lines[i][10]);
    EXPECT_EQ(':', lines[i][13]);
    EXPECT_EQ('.', lines[i][19]);
    EXPECT_EQ(expected[i], lines[i].substr(24));
  }
  DeleteFileA(path.c_str());
}

TEST(SetupLog, ANewLogNeverReplacesAnEarlierOne) {
  char first[MAX_PATH], second[MAX_PATH];
  // open_new_setup_log writes the path it chose into the buffer, so the second name can be
  // compared with the first.
  ASSERT_TRUE(open_new_setup_log(first, sizeof first));
  log_line("first");
  close_setup_log();
  ASSERT_TRUE(open_new_setup_log(second, sizeof second));
  close_setup_log();
  EXPECT_STRNE(first, second);
  const std::string name = first;
  EXPECT_NE(std::string::npos, name.find("yzsetup-")) << name;
  // The first log still holds its line after the second log was opened.
  EXPECT_NE(std::string::npos, read_file(first).find("first"));
  DeleteFileA(first);
  DeleteFileA(second);
}

TEST(SetupLog, AFolderThatDoesNotExistGivesNoLog) {
  // Opening does not create the missing folder; it fails and leaves no log open.
  EXPECT_FALSE(open_setup_log("C:\\no such folder\\x.log"));
  EXPECT_FALSE(setup_log_is_open());
}
