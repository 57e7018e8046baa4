/*
 * Types message texts into a window object and checks the state, read position, pen, style and
 * script variables they leave. One parameterized test runs the rows of the big table: it loads the
 * row's text, starts it, lays the row's own values over that start, runs one step and compares the
 * values the row names. Names become slots through a single lookup, so start and expected values
 * of one name meet in the same place. The tests after the table cover what one step cannot show:
 * texts cut short at several speeds, pictures in different object states and repeated line breaks.
 */
#include <map>

#include "message_text_fixture.h"

namespace {

using namespace message_text;

// A value the test starts with or expects: a block field by its name ("msgPenX"), an anchor
// field ("anchorY1", "target1"), a script variable ("b3", "g5") or the text variable
// ("text").
struct Value {
  const char* name;
  double value;
};
using Values = std::vector<Value>;

struct TypingCase {
  const char* title;
  // msgShownEnd counts bytes of the CP932 form, not of this literal: "あい" is 6 bytes here but 4
  // after the conversion, so its rows expect 4.
  const char* text;  // UTF-8 as it stands, becomes CP932
  Values start;      // besides speed 100 and a restart
  // Only the fields named here are compared; a field left out may change without failing the row.
  Values expect;
};
// Googletest prints a parameter through this operator, so a failing row shows its title rather
// than a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const TypingCase& c) { return os << c.title; }

// WithParamInterface is mixed in instead of deriving from TestWithParam because MessageTextTest
// already brings the googletest base class; a second one would make that base ambiguous.
class Typing : public MessageTextTest, public ::testing::WithParamInterface<TypingCase> {
 protected:
  // Turns a name from a row into the slot number that SetVar and GetVar take. Fixed field names
  // are tried first, then the numbered anchor fields, then "text". Whatever is left is looked up
  // as a script variable, which is how "b3" and "g5" are found.
  int32_t SlotOf(const std::string& name) {
    // Static, so the map is built on the first call and shared by all rows. A new block field has
    // to be entered here before a row can name it; otherwise the name falls through to the
    // variable lookup.
    static const std::map<std::string, int32_t> kSlots = {
        {"msgState", msgState},         {"msgShownEnd", msgShownEnd},
        {"msgTextShown", msgTextShown}, {"msgPageStart", msgPageStart},
        {"msgSpeed", msgSpeed},         {"msgLineGap", msgLineGap},
        {"msgFont", msgFont},           {"msgBaseSize", msgBaseSize},
        {"msgBold", msgBold},           {"msgItalic", msgItalic},
        {"msgUnderline", msgUnderline}, {"msgRed", msgRed},
        {"msgGreen", msgGreen},         {"msgBlue", msgBlue},
        {"msgLargeSize", msgLargeSize}, {"msgSmallSize", msgSmallSize},
        {"msgWait", msgWait},           {"msgStyle", msgStyle},
        {"msgSizeMode", msgSizeMode},   {"msgPenX", msgPenX},
        {"msgPenY", msgPenY},           {"msgChoice", msgChoice},
        {"msgChoiceX", msgChoiceX},     {"msgChoiceY", msgChoiceY},
        {"msgStepDelay", msgStepDelay}};
    // The map holds offsets within the message block; adding kBase turns them into slots of the
    // window.
    if (auto it = kSlots.find(name); it != kSlots.end()) return kBase + it->second;
    // rfind with position 0 can match only at the start, which makes it a prefix test. The number
    // follows the 7 letters of the prefix: "anchorX4" gives stoi("4") and so AnchorX(4). stoi
    // throws if no number follows.
    if (name.rfind("anchorX", 0) == 0) return kBase + AnchorX(std::stoi(name.substr(7)));
    if (name.rfind("anchorY", 0) == 0) return kBase + AnchorY(std::stoi(name.substr(7)));
    // This prefix has 6 letters, so the number starts one place earlier: "target9" gives 9.
    if (name.rfind("target", 0) == 0) return kBase + AnchorTarget(std::stoi(name.substr(6)));
    // The text variable lies outside the message block, so kBase is not added; the same goes for
    // the script variables below.
    if (name == "text") return kTextSlot;
    int32_t slot = FindVariable(name);
    // A misspelt name fails the test and is printed. This is an EXPECT because an ASSERT returns
    // without a value and cannot be used in a function that has to return one.
    EXPECT_GE(slot, 0) << name;
    return slot;
  }
  // Writes to kWindow for every kind of name, b and g variables included, and Get reads from the
  // same object.
  void Put(const Value& v) { SetVar(e(), kWindow, SlotOf(v.name), v.value); }
  double Get(const char* name) { return GetVar(e(), kWindow, SlotOf(name)); }
};

// The pen starts at (4, 4); the base size is 24, so a half-width byte advances 12 and a line
// is 26 high.
const TypingCase kTypingCases[] = {
    {"first run of a new text starts a cleared page at the area's corner",
     "",
     {{"msgPenX", 50}, {"msgPenY", 50}, {"anchorY3", 7}, {"target9", 4}, {"msgChoice", 5}},
     {{"msgState", kEnded},
      {"msgTextShown", 0},
      {"msgShownEnd", 0},
      {"msgPenX", kX1},
      {"msgPenY", kY1},
      {"anchorX0", -1},
      {"anchorY3", -1},
      {"target9", -1},
      {"msgChoice", 0}}},
    {"half-width bytes advance half the base size",
     "AB",
     {},
     {{"msgState", kEnded}, {"msgShownEnd", 2}, {"msgPenX", kX1 + 24}}},
    {"half-width bytes advance half the base size in size mode 1 too",
     "AB",
     {{"msgSizeMode", 1}},
     {{"msgShownEnd", 2}, {"msgPenX", kX1 + 24}}},
    {"full-width glyphs advance by the large size",
     "あい",
     {{"msgSizeMode", 1}, {"msgLargeSize", 30}},
     {{"msgShownEnd", 4}, {"msgPenX", kX1 + 60}}},
    {"full-width glyphs advance by the small size, half the base by default",
     "あい",
     {{"msgSizeMode", 2}},
     {{"msgShownEnd", 4}, {"msgPenX", kX1 + 24}}},
    {"an unknown size mode uses the base size",
     "あ",
     {{"msgSizeMode", 7}},
     {{"msgPenX", kX1 + 24}}},
    {"a base size of 0 means 24; another base size is used as it is",
     "A\tA",
     {{"msgBaseSize", 10}},
     {{"msgPenX", kX1 + 5 + 10 + 5}}},
    {"a tab advances the base size", "\tA", {}, {{"msgShownEnd", 2}, {"msgPenX", kX1 + 24 + 12}}},
    {"CR LF moves to the next line and ends the step",
     "A\r\nB",
     {{"msgLineGap", 4}},
     {{"msgState", kTyping}, {"msgShownEnd", 3}, {"msgPenX", kX1}, {"msgPenY", kY1 + 30}}},
    {"CR at the very end takes only itself",
     "A\r",
     {},
     {{"msgState", kTyping}, {"msgShownEnd", 2}, {"msgPenY", kY1 + 26}}},
    {"a lead byte just before the end is typed as one byte",
     "A\x82",
     {},
     {{"msgState", kEnded}, {"msgShownEnd", 2}, {"msgPenX", kX1 + 24}}},
    {"a half-width byte that would pass the area starts a new line unconsumed",
     "AAAAAAAB",
     {},
     {{"msgState", kTyping}, {"msgShownEnd", 7}, {"msgPenX", kX1}, {"msgPenY", kY1 + 26}}},
    {"a full-width glyph that would pass the area starts a new line unconsumed",
     "あいうえ",
     {},
     {{"msgShownEnd", 6}, {"msgPenX", kX1}, {"msgPenY", kY1 + 26}}},
    {"style outside 0-9 draws nothing but the pen advances",
     "AB",
     {{"msgStyle", 12}},
     {{"msgPenX", kX1 + 24}}},

    // Markup.
    {"an unknown code consumes only the percent sign",
     "%zA",
     {},
     {{"msgState", kEnded}, {"msgShownEnd", 3}, {"msgPenX", kX1 + 24}}},
    {"a percent sign cut off by the end of the text",
     "A%",
     {},
     {{"msgState", kEnded}, {"msgShownEnd", 2}, {"msgPenX", kX1 + 12}}},
    {"a code letter cut off by the end of the text",
     "%c",
     {{"msgRed", 7}},
     {{"msgState", kEnded}, {"msgShownEnd", 2}, {"msgRed", 7}, {"msgPenX", kX1 + 12}}},
    {"colour r",
     "AB%crCD",
     {},
     {{"msgRed", 255},
      {"msgGreen", 16},
      {"msgBlue", 16},
      {"msgShownEnd", 7},
      {"msgPenX", kX1 + 48}}},
    {"colour lighter stops at 255",
     "%cl",
     {{"msgRed", 240}, {"msgGreen", 0}, {"msgBlue", 100}},
     {{"msgRed", 255}, {"msgGreen", 32}, {"msgBlue", 132}}},
    {"colour darker stops at 16",
     "%cd",
     {{"msgRed", 40}, {"msgGreen", 10}, {"msgBlue", 200}},
     {{"msgRed", 16}, {"msgGreen", 16}, {"msgBlue", 168}}},
    {"every named colour",
     "%ck%cw%cg%cb%cy%cs%cp",
     {},
     {{"msgRed", 255}, {"msgGreen", 16}, {"msgBlue", 255}, {"msgShownEnd", 21}, {"msgPenX", kX1}}},
    {"an unknown colour letter is text",
     "%cz",
     {{"msgRed", 9}},
     {{"msgRed", 9}, {"msgShownEnd", 3}, {"msgPenX", kX1 + 24}}},
    {"font flags on",
     "%fB%fI%fL",
     {},
     {{"msgBold", 1}, {"msgItalic", 1}, {"msgUnderline", 1}, {"msgPenX", kX1}}},
    {"font flags off",
     "%fN",
     {{"msgBold", 1}, {"msgItalic", 1}, {"msgUnderline", 1}},
     {{"msgBold", 0}, {"msgItalic", 0}, {"msgUnderline", 0}}},
    {"font faces", "%fM", {{"msgFont", 5}}, {{"msgFont", 0}}},
    {"font face Gothic", "%fG", {{"msgFont", 5}}, {{"msgFont", 1}}},
    {"size codes change the size at once",
     "%flあ%fsあ%fmあ",
     {{"msgLargeSize", 30}, {"msgSmallSize", 8}},
     {{"msgSizeMode", 0}, {"msgPenX", kX1 + 30 + 8 + 24}}},
    {"the size letters are case-sensitive", "%fL", {}, {{"msgUnderline", 1}, {"msgSizeMode", 0}}},
    {"an unknown font letter is text", "%fz", {}, {{"msgShownEnd", 3}, {"msgPenX", kX1 + 24}}},
    {"step delay", "%T3A", {}, {{"msgStepDelay", 3}, {"msgWait", 3}, {"msgShownEnd", 4}}},
    {"step delay of 10000 or more is read and ignored",
     "%T10000A",
     {{"msgStepDelay", 2}},
     {{"msgStepDelay", 2}, {"msgWait", 2}, {"msgShownEnd", 8}, {"msgPenX", kX1 + 12}}},
    {"step delay without its number is consumed",
     "%TA",
     {},
     {{"msgStepDelay", 0}, {"msgShownEnd", 3}, {"msgPenX", kX1 + 12}}},
    {"a one-off wait is not reloaded from the delay",
     "%T3%t30A",
     {},
     {{"msgStepDelay", 3}, {"msgWait", 30}}},
    {"b toggles from 0 to 1", "%b3", {}, {{"b3", 1}, {"msgShownEnd", 3}}},
    {"b toggles twice back to 0", "%b3%b3", {}, {{"b3", 0}}},
    {"b toggles 5 to 0", "%b3", {{"b3", 5}}, {{"b3", 0}}},
    {"b assignment", "%b3=42A", {}, {{"b3", 42}, {"msgShownEnd", 7}, {"msgPenX", kX1 + 12}}},
    {"b 70 is no variable and the code is consumed whole",
     "%b70=1",
     {},
     {{"b6", 0}, {"b7", 0}, {"msgShownEnd", 6}, {"msgPenX", kX1}}},
    {"b assignment of 100000 is ignored", "%b3=100000", {{"b3", 4}}, {{"b3", 4}}},
    {"b without a number is consumed",
     "%bA",
     {},
     {{"b0", 0}, {"msgShownEnd", 3}, {"msgPenX", kX1 + 12}}},
    {"b with = but no number before it leaves the = as text",
     "%b=1",
     {},
     {{"b0", 0}, {"msgShownEnd", 4}, {"msgPenX", kX1 + 24}}},
    {"g assignment", "%g5=7", {}, {{"g5", 7}}},
    {"g toggle", "%g99", {}, {{"g99", 1}}},
    {"g 100 is no variable", "%g100=1", {}, {{"g10", 0}, {"msgShownEnd", 7}}},
    {"anchor with target",
     "A%1:25",
     {},
     {{"anchorX1", kX1 + 12},
      {"anchorY1", kY1},
      {"target1", 25},
      {"anchorY0", -1},
      {"msgShownEnd", 6}}},
    {"anchor without target", "%4B", {}, {{"anchorX4", kX1}, {"target4", -1}, {"msgShownEnd", 3}}},
    {"anchor with a colon but no number leaves the colon as text",
     "%2:",
     {},
     {{"anchorY2", kY1}, {"target2", -1}, {"msgShownEnd", 3}, {"msgPenX", kX1 + 12}}},
    {"anchor target of 100000 or more is read and ignored",
     "%2:12345678901234567890A",
     {},
     {{"anchorY2", kY1}, {"target2", -1}, {"msgShownEnd", 24}, {"msgPenX", kX1 + 12}}},
    {"branch on b taken to the first target",
     "%ib3:7:8",
     {{"b3", 1}, {"msgShownEnd", 0}},
     {{"text", 7}, {"msgShownEnd", 0}, {"msgPageStart", 0}, {"msgState", kTyping}}},
    {"branch on b taken to the second target", "%ib3:7:8", {}, {{"text", 8}}},
    {"branch without its second target goes on",
     "%ib3:7A",
     {},
     {{"text", 0}, {"msgShownEnd", 7}, {"msgPenX", kX1 + 12}}},
    {"branch on b 64 never jumps", "%ib64:7:8", {}, {{"text", 0}, {"msgShownEnd", 9}}},
    {"branch on g", "%ig70:7:8", {{"g70", 2}}, {{"text", 7}}},
    {"branch on g 100 never jumps", "%ig100:7:8", {{"g10", 1}}, {{"text", 0}}},
    {"branch on another letter consumes only the percent sign",
     "%ix",
     {},
     {{"msgShownEnd", 3}, {"msgPenX", kX1 + 24}}},
    {"jump", "A%j7B", {}, {{"text", 7}, {"msgShownEnd", 0}, {"msgPageStart", 0}}},
    {"jump to 100000 or more is ignored",
     "%j100000A",
     {},
     {{"text", 0}, {"msgShownEnd", 9}, {"msgPenX", kX1 + 12}}},
    {"stop", "A%sB", {}, {{"msgState", kStopped}, {"msgShownEnd", 3}, {"msgPenX", kX1 + 12}}},
    {"page break",
     "AB%pCD",
     {},
     {{"msgState", kPageWait}, {"msgShownEnd", 4}, {"msgPageStart", 4}, {"msgPenX", kX1 + 24}}},
    {"choosing selects the lowest existing anchor",
     "%3X%1Y%?Z",
     {},
     {{"msgState", kChoosing},
      {"msgChoice", 1},
      {"msgChoiceX", kX1 + 12},
      {"msgChoiceY", kY1},
      {"msgShownEnd", 8}}},
    {"a picture of a live object at the pen",
     "A%e3B",
     {},
     {{"msgShownEnd", 5}, {"msgPenX", kX1 + 12 + 8 + 12}}},
    {"a picture of object 8 or beyond is no object",
     "%e8A%e99999999999999",
     {},
     {{"msgShownEnd", 20}, {"msgPenX", kX1 + 12}}},
    {"a picture of an empty object draws nothing", "%e4", {}, {{"msgPenX", kX1}}},
};

// At speed 100 the short texts of the table are typed within a single run unless something ends
// the step early, such as a line break, a page break, %s or %?. "AB" finishes in kEnded with the
// pen at kX1 + 24, while "A\r\nB" is left in kTyping with 3 bytes taken and the B still to come.
TEST_P(Typing, OneStepAtSpeed100) {
  const TypingCase& c = GetParam();
  Texts({Sjis(c.text)});
  Start(0, 100);
  // The row's values go in after Start and before Run: they override whatever Start has set, and
  // the step under test is the first to see them. With b3 set to 1 here, "%ib3:7:8" picks text 7;
  // left alone, it picks 8.
  for (const Value& v : c.start) Put(v);
  Run();
  // Comparing doubles without a tolerance works because the expected values are whole numbers. The
  // name goes into the message since this one line checks all values of a row.
  for (const Value& v : c.expect) EXPECT_EQ(Get(v.name), v.value) << v.name;
}

INSTANTIATE_TEST_SUITE_P(MessageText, Typing, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) {
                           // Googletest accepts only letters, digits and underscores in a test
                           // name, so other characters become underscores: "b toggles 5 to 0" is
                           // named b_toggles_5_to_0. Names must also be unique, so two titles may
                           // not differ in punctuation alone.
                           std::string n;
                           // The cast matters because isalnum is undefined for a negative char
                           // other than EOF.
                           for (const char* p = info.param.title; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

// Codes cut off by the end of the entry read up to it and no further: the text ends with
// everything consumed, whatever the speed.
TEST_F(MessageTextTest, CodesCutOffByTheEndNeverReadPastIt) {
  // The entries stop at different points of a code: after the percent sign, after a letter, or
  // after a colon or = whose number never comes. Two of them carry 20 and 30 digits, more than 64
  // bits can hold, and must still be consumed to the last digit.
  const char* kTexts[] = {"%",
                          "A%i",
                          "%ib",
                          "%ib1:",
                          "%ig2:3:",
                          "%b5=",
                          "%g",
                          "%e",
                          "%1:",
                          "%c",
                          "%f",
                          "A\x82",
                          "%T123456789012345678901234567890",
                          "%j",
                          "\r",
                          "%ib1:99999999999999999999:"};
  for (const char* text : kTexts) {
    // The bytes go in unconverted: 0x82 is a CP932 lead byte whose second byte is missing, and it
    // has to reach the reader just like that.
    std::string bytes = text;
    Texts({bytes});
    for (int32_t speed : {1, 3, 100}) {
      Start(0, speed);
      // One frame is not enough for every entry: a CR ends its step in kTyping, so "\r" needs
      // another frame to reach kEnded. Forty frames are more than the 32 bytes of the longest
      // entry.
      Frames(40);
      EXPECT_EQ(B(msgState), kEnded) << text << " at speed " << speed;
      // Equality works in both directions: a smaller count would mean bytes left untyped, a larger
      // one that the position ran past the end.
      EXPECT_EQ(B(msgShownEnd), double(bytes.size())) << text << " at speed " << speed;
    }
  }
}

// "%e" shows objects whose state is above 299, and only those.
TEST_F(MessageTextTest, PicturesShowObjectsAbove299) {
  // 299 lies directly below the limit, so it tells "above 299" apart from "299 and above". The
  // advance is what the picture adds to the pen: 8 if shown, 0 if not.
  const struct {
    int32_t state;
    int64_t advance;
  } kCases[] = {{kStateActive, 8}, {kStateStopped, 8}, {299, 0}, {kStateKilled, 0}, {0, 0}};
  Texts({"%e3"});
  for (const auto& c : kCases) {
    // The state has to be in place before the run, because the picture is judged when its code is
    // typed.
    Obj(kPicture).SetState(c.state);
    Start(0, 100);
    Run();
    EXPECT_EQ(B(msgPenX), kX1 + c.advance) << "state " << c.state;
    // The 3 bytes of the code are consumed in every state, so an object that is not shown does not
    // leave its code behind as text.
    EXPECT_EQ(B(msgShownEnd), 3) << "state " << c.state;
  }
}

// A picture that does not fit on the line starts a new one and is shown there.
TEST_F(MessageTextTest, PictureThatDoesNotFitMovesToTheNextLine) {
  // Seven half-width bytes take 7 * 12 = 84 of the line and fit; a picture 8 wide would end at 92,
  // which is past the area.
  Texts({"AAAAAAA%e3"});
  Start(0, 100);
  Run();
  // The count stops before "%e3". The code is not lost with the line break, since the next step
  // starts reading at it with the pen on the new line.
  EXPECT_EQ(B(msgShownEnd), 7);
  EXPECT_EQ(B(msgPenX), kX1);
  EXPECT_EQ(B(msgPenY), kY1 + 26);
  // Wider than the whole area, first on its page: the page stays empty, run after run.
  Obj(kPicture).Set(field::CellWidth, 200);
  Texts({"%e3"});
  Start(0, 100);
  // Several runs show that the line breaks do not add up: the pen stays at kY1 + 26 instead of
  // going on to kY1 + 52 and kY1 + 78, and no byte of the code is taken.
  for (int frame = 0; frame < 3; ++frame) {
    Run();
    EXPECT_EQ(B(msgShownEnd), 0) << "frame " << frame;
    EXPECT_EQ(B(msgPenY), kY1 + 26) << "frame " << frame;
  }
}

}  // namespace
