// The window-state table's text: what the reader accepts and the form the writer makes.
#include "shell/modules/window_record.h"

#include <gtest/gtest.h>

#include <limits>

namespace appshell::shell {
namespace {

// The "main" record's body in object form, without its braces, so that tests can append a key to
// it or wrap it with table_of; field by field it equals kMainRecord.
constexpr const char* kMain = R"("width": 1440, "height": 900, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,
    "maximized": false, "visible": true, "decorated": true, "fullscreen": false)";
// The fields go in the order the writer test shows: width, height, x, y, prev_x, prev_y, then
// maximized, visible, decorated and fullscreen.
const WindowRecord kMainRecord{1440, 900, 10, 20, 1, 2, false, true, true, false};

// Wraps a record body into a one-entry table under the label "main"; for example table_of(kMain)
// gives {"main": {...kMain...}}.
std::string table_of(const std::string& record) { return "{\"main\": {" + record + "}}"; }

// Each text must parse and equal its expected table, whether the record is an object with its keys
// in any order or a bare array of the ten values.
TEST(WindowRecordReader, AcceptsTheFormsOfARecord) {
  struct Case {
    std::string text;
    WindowRecordTable table;
  };
  // The range edges: width at 4294967295 and height at 0 (unsigned 32-bit), x at the int32
  // minimum, y at the int32 maximum and prev_x at -1; the refusal test shows that one step past
  // any of these fails.
  const WindowRecord big{4294967295u, 0, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), -1, 0, true, false, false, true};
  // The duplicate-label case joins two literals so that a newline and a tab come after the closing
  // brace, showing that trailing whitespace of several kinds is allowed.
  const Case cases[] = {
      {table_of(kMain), {{"main", kMainRecord}}},
      // Any order; unknown keys skipped whatever their value.
      {R"({"main": {"fullscreen": false, "extra": {"a": [1, {"b": 2.5}]}, "decorated": true, "visible": true,
          "maximized": false, "prev_y": 2, "prev_x": 1, "more": [], "y": 20, "x": 10, "height": 900,
          "note": "text", "width": 1440, "n": null, "f": 1.5}})",
       {{"main", kMainRecord}}},
      // The array of the ten values.
      {R"({"main": [1440, 900, 10, 20, 1, 2, false, true, true, false]})", {{"main", kMainRecord}}},
      // The edges of the ranges.
      {R"({"w": [4294967295, 0, -2147483648, 2147483647, -1, 0, true, false, false, true]})", {{"w", big}}},
      // A label twice keeps its last record; whitespace may follow.
      {R"({"main": [0, 0, 0, 0, 0, 0, false, true, true, false], "main": [1440, 900, 10, 20, 1, 2, false, true, true, false]} )"
       "\n\t ",
       {{"main", kMainRecord}}},
      {"{}", {}},
      {" \n{ } ", {}},
  };
  for (const Case& c : cases) {
    Result<WindowRecordTable> table = read_window_records(c.text);
    // ASSERT stops the test at the first text that fails to parse and prints the reader's error;
    // EXPECT_EQ then compares all ten fields of every record.
    ASSERT_TRUE(table.ok()) << c.text << ": " << table.error();
    EXPECT_EQ(*table, c.table) << c.text;
  }
}

// One fault anywhere refuses the whole text, so the reader never yields a partial table. A
// repeated key inside a record is refused, but a repeated label at the top is accepted (the
// previous test keeps the last one).
TEST(WindowRecordReader, RefusesTheWholeTextForAnyFault) {
  // A valid "main" member without the outer braces, so that the last cases can wrap it as a good
  // object and then add a trailing comma, trailing text or a second object, or leave out the
  // closing brace.
  const std::string good = R"("main": {)" + std::string(kMain) + "}";
  // 1440.0 and 1e3 are refused even though both are whole numbers, so integers are accepted only
  // as plain digits. Booleans are not taken as numbers and numbers are not taken as booleans.
  const std::string cases[] = {
      // A record lacking one key, or with one twice.
      table_of(R"("width": 1440, "height": 900, "x": 10, "y": 20, "prev_x": 1,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(std::string(kMain) + R"(, "x": 11)"),
      // Mistyped values.
      table_of(R"("width": 1440.0, "height": 900, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(R"("width": 1e3, "height": 900, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(R"("width": "1440", "height": 900, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(R"("width": 1440, "height": 900, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": 0, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(R"("width": 1440, "height": 900, "x": true, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(R"("width": 1440, "height": 900, "x": null, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      table_of(R"("width": [1440], "height": 900, "x": 10, "y": 20, "prev_x": 1, "prev_y": 2,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false)"),
      // Out of range.
      R"({"main": [4294967296, 900, 10, 20, 1, 2, false, true, true, false]})",
      R"({"main": [-1, 900, 10, 20, 1, 2, false, true, true, false]})",
      R"({"main": [1440, 900, 2147483648, 20, 1, 2, false, true, true, false]})",
      R"({"main": [1440, 900, 10, -2147483649, 1, 2, false, true, true, false]})",
      R"({"main": [1440, 900, 10, 20, 1, 18446744073709551615, false, true, true, false]})",
      // Arrays of another length or with another shape.
      R"({"main": [1440, 900, 10, 20, 1, 2, false, true, true]})",
      R"({"main": [1440, 900, 10, 20, 1, 2, false, true, true, false, false]})",
      R"({"main": [1440, 900, 10, 20, 1, 2, false, true, true, {}]})",
      R"({"main": [true, 900, 10, 20, 1, 2, false, true, true, false]})",
      // A record that is no object or array; a top level that is no object.
      R"({"main": 3})",
      R"({"main": null})",
      "[{" + good + "}]",
      "3",
      "",
      // Not JSON, or text after the object.
      "{" + good + ",}",
      "{" + good + "} x",
      "{" + good + "}{}",
      "{" + good,
  };
  // EXPECT_FALSE goes on after a failure, so every case that is wrongly accepted gets reported,
  // each with its text.
  for (const std::string& text : cases) {
    EXPECT_FALSE(read_window_records(text).ok()) << text;
  }
}

// An empty table is written as "{}" on one line. Otherwise there is a two-space indent per level,
// one key per line in field order, labels escaped as JSON strings (the quote becomes \"), and no
// newline after the final brace.
TEST(WindowRecordWriter, WritesTheIndentedFormInFieldOrder) {
  EXPECT_EQ(write_window_records({}), "{}");
  const WindowRecordTable table{{"main", kMainRecord},
                                {"tool \"2\"", {1, 2, -3, -4, 5, 6, true, false, false, true}}};
  EXPECT_EQ(write_window_records(table),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1440,\n"
            "    \"height\": 900,\n"
            "    \"x\": 10,\n"
            "    \"y\": 20,\n"
            "    \"prev_x\": 1,\n"
            "    \"prev_y\": 2,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  },\n"
            "  \"tool \\\"2\\\"\": {\n"
            "    \"width\": 1,\n"
            "    \"height\": 2,\n"
            "    \"x\": -3,\n"
            "    \"y\": -4,\n"
            "    \"prev_x\": 5,\n"
            "    \"prev_y\": 6,\n"
            "    \"maximized\": true,\n"
            "    \"visible\": false,\n"
            "    \"decorated\": false,\n"
            "    \"fullscreen\": true\n"
            "  }\n"
            "}");
}

// Writing and then reading gives back an equal table. The cases include an empty label, a
// non-ASCII label, a label with a newline and a backslash, and every number at its extreme.
TEST(WindowRecordWriter, WhatItWritesReadsBackTheSame) {
  const WindowRecordTable tables[] = {
      {},
      {{"main", kMainRecord}},
      {{"main", kDefaultWindowRecord}, {"", {7, 8, 9, 10, 11, 12, true, true, true, true}}},
      {{"ünïcode ✓", {4294967295u, 4294967295u, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), false, false, false, false}},
       {"a\nb\\c", kMainRecord}},
  };
  for (const WindowRecordTable& table : tables) {
    const std::string text = write_window_records(table);
    Result<WindowRecordTable> back = read_window_records(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, table) << text;
    // The written text never ends in a newline; the writer test shows the shortest possible output
    // is "{}", so there is always a last character.
    EXPECT_NE(text.back(), '\n');
  }
}

}  // namespace
}  // namespace appshell::shell
