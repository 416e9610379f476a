// The network's answers in input scripts: a recording writes each one with the frame it took
// effect in, reads back to the same answer, and a bad line is refused with its file and line.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "platform/input/input.h"

namespace recess {
namespace {

using Kind = InputEvent::Kind;

// Builds the command that both an answer line and a failed line should parse to. Either way the
// kind is Kind::Answer; a reason left empty makes the formatter write "answer", and one with text
// makes it write "failed".
InputCommand Answer(uint64_t frame, std::string url, long status, std::string body, std::string error = "") {
  InputCommand c;
  c.frame = frame;
  c.kind = Kind::Answer;
  c.name = std::move(url);
  c.status = status;
  c.body = std::move(body);
  c.error = std::move(error);
  return c;
}

// The word after "network" travels in the name field, the same field that holds the address in an
// answer.
InputCommand Reach(uint64_t frame, std::string word) {
  InputCommand c;
  c.frame = frame;
  c.kind = Kind::Network;
  c.name = std::move(word);
  return c;
}

// All cases are formatted into a single script, parsed in one go and compared field by field, so a
// line that spills into its neighbour shows up as well as a wrong value.
TEST(NetScript, AnswersFormatAndParseBackToTheSameAnswer) {
  std::string binary;
  // Every byte value once: the script is read line by line, so such a body survives only because
  // it is written in base64.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);  // line breaks and NULs too
  // Frames never go down in this list, because the loop below pairs each case with the parsed
  // command at the same position. Cases that share a frame must also come back in the order they
  // were written.
  const InputCommand cases[] = {
      Reach(1, "lan"),
      Reach(1, "carrier"),
      Reach(2, "none"),
      Answer(7, "http://127.0.0.1:8000/AdsXML/a.xml", 200, "<Ads><IDs/></Ads>"),
      Answer(7, "https://ads.example/x.xml", 204, ""),  // an empty body is "-"
      Answer(8, "http://h/one", 200, "a"),              // the three lengths base64 pads apart
      Answer(8, "http://h/two", 200, "ab"),
      Answer(8, "http://h/three", 200, "abc"),
      Answer(9, "http://h/bin", 200, binary),
      Answer(10, "http://h/gone", 404, "", "HTTP status 404"),
      Answer(11, "http://h/slow", 0, "", "Timeout was reached"),
      Answer(12, "http://h/x", 999, "", "not in the recording"),
      {{Kind::Press, "space"}, 12},  // other input keeps its place beside answers
  };
  std::string text;
  for (const InputCommand& c : cases) text += FormatInputCommand(c.frame, c) + "\n";
  auto r = ParseInputScript(text, "rec.input");
  ASSERT_TRUE(r.error.empty()) << r.error << "\n" << text;
  // Stops here on a wrong count, since the loop indexes the parsed commands by the number of
  // cases.
  ASSERT_EQ(r.commands.size(), std::size(cases)) << text;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const InputCommand& a = cases[i];
    const InputCommand b = r.commands[i];
    // Cut to 120 characters because the binary body alone takes 344 in base64.
    SCOPED_TRACE(FormatInputCommand(a.frame, a).substr(0, 120));
    EXPECT_EQ(b.frame, a.frame);
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.status, a.status);
    EXPECT_EQ(b.body, a.body);
    EXPECT_EQ(b.error, a.error);
  }
  // What a person reads in a recording.
  EXPECT_EQ(FormatInputCommand(7, cases[3]), "7 answer http://127.0.0.1:8000/AdsXML/a.xml 200 PEFkcz48SURzLz48L0Fkcz4=");
  // The dash keeps the fourth field present; a line that ends after the status is refused as
  // malformed.
  EXPECT_EQ(FormatInputCommand(7, cases[4]), "7 answer https://ads.example/x.xml 204 -");
  // The reason is the rest of the line, spaces included, with no quoting or encoding.
  EXPECT_EQ(FormatInputCommand(11, cases[10]), "11 failed http://h/slow 0 Timeout was reached");
  EXPECT_EQ(FormatInputCommand(1, cases[0]), "1 network lan");
}

// The line break and the hash each turn into one space when formatted, so " # " reads back as
// three spaces and the reason keeps its length.
TEST(NetScript, AReasonIsKeptToOneLineOfTheScript) {
  const InputCommand c = Answer(3, "http://h/x", 0, "", "two\nlines # and a hash");
  const std::string line = FormatInputCommand(3, c);
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  auto r = ParseInputScript(line + "\n4 press a\n", "s");
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_EQ(r.commands.size(), 2u) << "the reason did not swallow the next line";
  EXPECT_EQ(r.commands[0].error, "two lines   and a hash");
}

// Which scripts are recordings: those with any network line, and the addresses answered.
TEST(NetScript, AScriptWithNetworkLinesIsARecording) {
  struct Case {
    const char* text;
    bool recording;
    std::map<std::string, size_t, std::less<>> answers;
  };
  const Case cases[] = {
      {"10 click PlayButton\n", false, {}},
      {"1 network none\n", true, {}},
      {"6 answer http://h/a 200 -\n9 failed http://h/a 0 Timeout was reached\n7 answer http://h/b 200 -\n", true,
       {{"http://h/a", 2}, {"http://h/b", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = ParseInputScript(c.text, "s");
    ASSERT_TRUE(r.error.empty()) << r.error;
    std::map<std::string, size_t, std::less<>> answers;
    // The return value and the map are separate results: "1 network none" alone makes a recording,
    // yet leaves the map empty.
    EXPECT_EQ(r.commands.NetworkAnswers(answers), c.recording);
    EXPECT_EQ(answers, c.answers);
  }
}

TEST(NetScript, BadAnswerLinesAreRefusedWithTheirFileAndLine) {
  // The bound of 1048576 bytes needs 349526 groups of four, or 1398104 characters; this has
  // 1398108. The case with exactly 1398104 is refused too: without padding it decodes to 1048578
  // bytes, two over, so the length of the text alone cannot decide.
  const std::string bigBody((kMaxAnswerBody + 2) / 3 * 4 + 4, 'A');  // one group more than the bound
  // The prefix adds 9 characters to the 4096, giving an address of 4105.
  const std::string longAddress = "http://h/" + std::string(kMaxAnswerAddress, 'a');
  const std::string longReason(kMaxAnswerReason + 1, 'r');
  struct Case {
    std::string line;
    // Looked for anywhere in the error, so the wording around it is free to change.
    const char* expected;
  };
  const Case cases[] = {
      {"5 network wifi", "FRAME network none|carrier|lan"},
      {"5 network", "FRAME network none|carrier|lan"},
      {"5 answer http://h/x 200", "FRAME answer ADDRESS STATUS BODY-IN-BASE64"},
      {"5 answer http://h/x 200 QUJD extra", "FRAME answer ADDRESS STATUS BODY-IN-BASE64"},
      {"5 answer http://h/x two QUJD", "status from 0 to 999"},
      {"5 answer http://h/x -1 QUJD", "status from 0 to 999"},
      {"5 answer http://h/x 1000 QUJD", "status from 0 to 999"},
      {"5 answer http://h/x 200 QUJ", "not base64"},    // not whole groups
      {"5 answer http://h/x 200 QU=D", "not base64"},   // padding inside
      {"5 answer http://h/x 200 Q===", "not base64"},   // too much padding
      {"5 answer http://h/x 200 QUJ*", "not base64"},   // outside the alphabet
      {"5 answer http://h/x 200 " + bigBody, "a body of more than 1048576 bytes"},
      {"5 answer http://h/x 200 " + std::string((kMaxAnswerBody + 2) / 3 * 4, 'A'), "a body of more than 1048576 bytes"},
      {"5 answer " + longAddress + " 200 -", "an address of more than 4096 characters"},
      {"5 failed http://h/x 0", "FRAME failed ADDRESS STATUS REASON"},
      {"5 failed http://h/x 0 " + longReason, "a reason of more than 1024 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 80));
    auto r = ParseInputScript("1 network lan\n" + c.line + "\n", "rec.input");
    EXPECT_TRUE(r.commands.empty());
    EXPECT_NE(r.error.find("rec.input:2: "), std::string::npos) << r.error.substr(0, 200);
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error.substr(0, 200);
  }
  // At the bounds themselves a line is taken.
  const std::string body(kMaxAnswerBody, 'x');
  const InputCommand biggest = Answer(5, "http://h/" + std::string(kMaxAnswerAddress - 9, 'a'), 999, body);
  // Dropping one character from the refused reason of 1025 leaves 1024, the longest that is taken.
  auto r = ParseInputScript(FormatInputCommand(5, biggest) + "\n" +
                                FormatInputCommand(6, Answer(6, "http://h/x", 0, "", longReason.substr(1))),
                            "rec.input");
  ASSERT_TRUE(r.error.empty()) << r.error.substr(0, 200);
  // The sizes show that nothing was cut off to fit, which an empty error alone would not.
  EXPECT_EQ(r.commands[0].body.size(), kMaxAnswerBody);
  EXPECT_EQ(r.commands[1].error.size(), kMaxAnswerReason);
}

}  // namespace
}  // namespace recess
