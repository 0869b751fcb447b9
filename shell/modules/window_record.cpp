/*
 * Reads and writes the window-state table text. Reading drives nlohmann's SAX parser with
 * RecordReader, a state machine: the top-level object holds labelled records, and each record is
 * either an object whose keys are tracked in a bitmask or an array whose values are taken in
 * position order. Each value goes through a per-field type and range check. The first callback
 * that returns false stops the parse, and then the whole text is refused. Writing formats each
 * record by hand in field order.
 */
#include "shell/modules/window_record.h"

#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace appshell::shell {
namespace {

using nlohmann::json;

// This order is WindowRecord's field order. The array form, the writer and the bit of each key in
// seen_ all depend on it.
constexpr std::array<std::string_view, 10> kKeys = {"width",  "height",    "x",       "y",         "prev_x",
                                                     "prev_y", "maximized", "visible", "decorated", "fullscreen"};
// Indices 0–5 are the integer fields; 6–9 are maximized, visible, decorated and fullscreen, in
// that order.
constexpr int kBoolFields = 6;  // fields from this index on are booleans
// Ten keys give 0x3FF (1023), a set bit for every key.
constexpr std::uint32_t kAllKeysSeen = (1u << kKeys.size()) - 1;

// Returns -1 for a key that names no field; its value is then skipped.
int field_of(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// A range check done before each narrowing cast: for example, -1 fails for std::uint32_t and
// 2147483648 fails for std::int32_t.
template <typename T>
bool fits(std::int64_t value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// Builds the table while nlohmann's parser walks the text, so that a key given twice
// in one record is seen (the value parser would keep only the last) and no document
// tree is built.
class RecordReader {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // No field takes null, but through scalar a null under a skipped key is still accepted.
  bool null() { return scalar([](WindowRecord&, int) { return false; }); }
  // A boolean for fields 0–5 fails; field 6 maps to flags[0] (maximized) and field 9 to flags[3]
  // (fullscreen).
  bool boolean(bool value) {
    return scalar([value](WindowRecord& record, int field) {
      if (field < kBoolFields) return false;
      bool* flags[] = {&record.maximized, &record.visible, &record.decorated, &record.fullscreen};
      *flags[field - kBoolFields] = value;
      return true;
    });
  }
  bool number_integer(number_integer_t value) { return integer(value); }
  // A value above INT64_MAX, such as 2^63, fits no field. It still goes through scalar, so under a
  // skipped key it is accepted.
  bool number_unsigned(number_unsigned_t value) {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return scalar([](WindowRecord&, int) { return false; });
    }
    return integer(static_cast<std::int64_t>(value));
  }
  // Every float is refused, including whole ones such as 1.0.
  bool number_float(number_float_t, const string_t&) { return scalar([](WindowRecord&, int) { return false; }); }
  bool string(string_t&) { return scalar([](WindowRecord&, int) { return false; }); }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // At table level the key is the record's label; inside a record object it picks the field for
  // the next value.
  bool key(string_t& key) {
    if (skip_depth_ > 0) return true;
    if (state_ == State::Table) {
      label_ = std::move(key);
      return true;
    }
    // In a record object.
    field_ = field_of(key);
    if (field_ < 0) return true;
    const std::uint32_t bit = 1u << field_;
    // A field key that comes a second time in one record stops the parse.
    if (seen_ & bit) return false;
    seen_ |= bit;
    return true;
  }

  // Returning false makes sax_parse return false, which leads to the general refusal message.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  WindowRecordTable take() { return std::move(table_); }

 private:
  enum class State { Start, Table, RecordObject, RecordArray, Done };

  // Width and height must fit std::uint32_t and the four positions std::int32_t; for example, a
  // width of 4294967296 fails. An integer for a boolean field fails.
  bool integer(std::int64_t value) {
    return scalar([value](WindowRecord& record, int field) {
      switch (field) {
        case 0: return fits<std::uint32_t>(value) && (record.width = static_cast<std::uint32_t>(value), true);
        case 1: return fits<std::uint32_t>(value) && (record.height = static_cast<std::uint32_t>(value), true);
        case 2: return fits<std::int32_t>(value) && (record.x = static_cast<std::int32_t>(value), true);
        case 3: return fits<std::int32_t>(value) && (record.y = static_cast<std::int32_t>(value), true);
        case 4: return fits<std::int32_t>(value) && (record.prev_x = static_cast<std::int32_t>(value), true);
        case 5: return fits<std::int32_t>(value) && (record.prev_y = static_cast<std::int32_t>(value), true);
        default: return false;
      }
    });
  }

  // A value that is not an object or array: `store` puts it into field_ of the record.
  template <typename Store>
  bool scalar(Store store) {
    // Inside a skipped nested value, every value is accepted unseen.
    if (skip_depth_ > 0) return true;
    switch (state_) {
      case State::RecordObject:
        if (field_ < 0) return true;  // a key of no field: skipped
        return store(record_, field_);
      case State::RecordArray:
        // An eleventh value in an array record fails.
        if (field_ >= static_cast<int>(kKeys.size())) return false;
        return store(record_, field_++);
      default:
        return false;  // a bare value at the top, or a record that is no object or array
    }
  }

  // Only an object may open the top level. In table state each value opens a record. Inside a
  // record object, only the value of an unknown key may be nested, and it is skipped.
  bool open(bool object) {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    switch (state_) {
      case State::Start:
        if (!object) return false;
        state_ = State::Table;
        return true;
      case State::Table:
        record_ = WindowRecord{};
        seen_ = 0;
        field_ = object ? -1 : 0;
        state_ = object ? State::RecordObject : State::RecordArray;
        return true;
      case State::RecordObject:
        // A known key whose value is an object or array fails.
        if (field_ >= 0) return false;  // a field must be a number or a boolean
        skip_depth_ = 1;
        return true;
      default:
        return false;
    }
  }

  // Closing the top object ends the table. Closing a record succeeds only if the record is
  // complete.
  bool close() {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    switch (state_) {
      case State::Table:
        state_ = State::Done;
        return true;
      case State::RecordObject:
        // For example, a record that lacks "fullscreen" has seen_ 0x1FF, not 0x3FF, and fails.
        if (seen_ != kAllKeysSeen) return false;
        break;
      case State::RecordArray:
        // An array record with fewer than ten values fails.
        if (field_ != static_cast<int>(kKeys.size())) return false;
        break;
      default:
        return false;
    }
    // A label that comes again later replaces the earlier record.
    table_.insert_or_assign(std::move(label_), record_);
    state_ = State::Table;
    return true;
  }

  State state_ = State::Start;
  WindowRecordTable table_;
  std::string label_;
  WindowRecord record_;
  std::uint32_t seen_ = 0;
  int field_ = -1;  // object: the field of the last key (-1: none); array: the next field
  // How deep the parser is inside the value of an unknown key; while it is above zero, nothing is
  // stored.
  int skip_depth_ = 0;
};

// Twenty-four characters hold any std::int64_t (at most 20, with the sign), so to_chars cannot run
// out of room here.
void append_number(std::string& out, std::int64_t value) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

}  // namespace

Result<WindowRecordTable> read_window_records(std::string_view text) {
  RecordReader reader;
  bool ok = false;
  try {
    // With strict set to true, anything but whitespace after the top-level object makes the parse
    // fail.
    ok = json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true);
  } catch (const json::exception& error) {
    // Exceptions that nlohmann throws during the parse become the error text instead of leaving
    // this function.
    return Error{error.what()};
  }
  if (!ok) return Error{"the window-state text is not a table of window records"};
  return reader.take();
}

std::string write_window_records(const WindowRecordTable& table) {
  // An empty table is written without line breaks.
  if (table.empty()) return "{}";
  std::string out;
  // A size hint only, of about 220 bytes a record.
  out.reserve(table.size() * 220);
  out += '{';
  bool first = true;
  for (const auto& [label, record] : table) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    // Writes the label as a JSON string. Invalid UTF-8 is replaced rather than thrown, and
    // non-ASCII characters stay unescaped.
    out += json(label).dump(-1, ' ', false, json::error_handler_t::replace);
    // Widened to std::int64_t so the unsigned sizes and the signed positions print through one
    // function.
    const std::int64_t numbers[] = {record.width, record.height, record.x, record.y, record.prev_x, record.prev_y};
    const bool flags[] = {record.maximized, record.visible, record.decorated, record.fullscreen};
    out += ": {";
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      out += i == 0 ? "\n    \"" : ",\n    \"";
      out += kKeys[i];
      out += "\": ";
      if (i < kBoolFields) {
        append_number(out, numbers[i]);
      } else {
        out += flags[i - kBoolFields] ? "true" : "false";
      }
    }
    out += "\n  }";
  }
  out += "\n}";
  return out;
}

}  // namespace appshell::shell
