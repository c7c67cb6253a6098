/*
 * Builds TypeScript text from the record codec's shapes by joining strings, with no state kept
 * between calls. ts_type is the recursive core: it turns one shape into a type expression, and the
 * declaration and command writers call it for their members. ts_declaration chooses a writer by
 * the kind of catalog entry, while ts_command writes a command's arguments and result. Members are
 * written in two ways, chosen by the input flag: as a caller may send them, or as the codec writes
 * them. Names pass through ts_name both where a type is declared and where it is mentioned, so the
 * two agree.
 */
#include "tools/vandu-records/typescript.hpp"

#include <cctype>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace nuvex::tools::records {
namespace {

using json::shape::Kind;
using json::shape::Shape;

// Escapes the quote and the backslash, the two characters that would end or alter the literal: a"b
// becomes "a\"b".
std::string ts_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The casts matter: the ctype functions are undefined for negative values, which a plain char may
// hold.
bool is_identifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  }
  return true;
}

// A key such as user_id stays bare; user-id or 2x is quoted, as TypeScript would not read it as
// one name.
std::string property(std::string_view key) { return is_identifier(key) ? std::string(key) : ts_string(key); }

// A shape inside a union or list needs brackets when it is itself a union.
std::string bracketed(const Shape& s) {
  // A list of optional strings must be (string | null)[]; without brackets, string | null[] means
  // a string or a list of nulls.
  std::string t = ts_type(s);
  return s.kind == Kind::optional ? "(" + t + ")" : t;
}

// The width or kind a plain TypeScript type does not tell.
std::string note_of(const Shape& s) {
  // Optionals and lists are looked through to the innermost shape, so a list of optional integers
  // carries the integer's word. The other kinds give an empty note.
  switch (s.kind) {
    case Kind::integer:
    case Kind::number:
    case Kind::string: return s.word;
    case Kind::optional:
    case Kind::list: return note_of(s.args[0]);
    default: return {};
  }
}

// For a field n that may be left out, input with an integer shape gives "n?: number | null;",
// while output with an optional integer gives "n?: number;", because there absence is shown by the
// missing key and not by null.
std::string member_line(const json::shape::FieldShape& f, bool input) {
  std::string line = "  " + property(f.key);
  bool may_be_missing = input ? f.missing != json::Missing::required : f.omitted_when_absent;
  if (may_be_missing) line += "?";
  line += ": ";
  if (!input && f.omitted_when_absent && f.shape.kind == Kind::optional) {
    line += ts_type(f.shape.args[0]);
  } else if (input && f.missing != json::Missing::required && f.shape.kind != Kind::optional) {
    // Optional shapes go to the last branch instead, since ts_type already ends them in "| null".
    line += ts_type(f.shape) + " | null";
  } else {
    line += ts_type(f.shape);
  }
  line += ";";
  // The note runs to the end of the line, so it must follow the semicolon and come just before the
  // line feed.
  if (auto note = note_of(f.shape); !note.empty()) line += "  // " + note;
  return line + "\n";
}

std::string object_of(const std::vector<json::shape::FieldShape>& fields, bool input, std::string_view indent) {
  // An empty {} in TypeScript would accept nearly every value, so a command without arguments gets
  // a type that allows no keys.
  if (fields.empty()) return "Record<string, never>";
  std::string out = "{\n";
  // The indent is added to member_line's own two spaces: four from ts_command puts members at six
  // and the closing brace at four.
  for (const auto& f : fields) out += std::string(indent) + member_line(f, input);
  return out + std::string(indent) + "}";
}

std::string record_text(const json::shape::RecordShape& r) {
  std::string out = "export interface " + ts_name(r.name) + " {\n";
  for (const auto& f : r.fields) out += member_line(f, false);
  return out + "}\n";
}

std::string names_list(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + ts_string(names[i]);
  return out + "]";
}

std::string enum_text(const json::shape::EnumShape& e) {
  std::string name = ts_name(e.name);
  // "as const" keeps the names as literals, so the type is derived from the array: names a and b
  // give "a" | "b", and the two cannot drift apart.
  return "export const " + name + "Names = " + names_list(e.names) + " as const;\nexport type " + name + " = (typeof " +
         name + "Names)[number];\n";
}

std::string variant_text(const json::shape::UnionShape& u, const json::shape::VariantShape& v) {
  if (u.tagging == json::Tagging::untagged) return ts_type(v.content);
  std::string tag = property(u.tag) + ": " + ts_string(v.name);
  switch (v.form) {
    case json::shape::VariantForm::unit: return "{ " + tag + " }";
    case json::shape::VariantForm::content: return "{ " + tag + "; " + property(u.content) + ": " + ts_type(v.content) + " }";
    case json::shape::VariantForm::record:
      // Internal tagging puts the tag beside the record's own fields, hence the intersection;
      // otherwise the record sits under the content key.
      if (u.tagging == json::Tagging::internal) return "({ " + tag + " } & " + ts_type(v.content) + ")";
      return "{ " + tag + "; " + property(u.content) + ": " + ts_type(v.content) + " }";
  }
  return {};
}

std::string union_text(const json::shape::UnionShape& u) {
  std::string name = ts_name(u.name);
  std::string out = "export type " + name + " =\n";
  for (const auto& v : u.variants) out += "  | " + variant_text(u, v) + "\n";
  // Replaces the last variant's line feed with the closing semicolon; the line feed is then added
  // again after it.
  out.back() = ';';
  out += "\n";
  // Untagged variants have no tag in the JSON, so there is no list of tag values to export.
  if (u.tagging == json::Tagging::untagged) return out;
  std::vector<std::string> names;
  for (const auto& v : u.variants) names.push_back(v.name);
  out += "export const " + name + "Types = " + names_list(names) + " as const;\n";
  return out;
}

}  // namespace

// Catalog names must stay distinct after this: A::B and AB would both become AB.
std::string ts_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') out += c;
  }
  return out;
}

// Optional and list shapes need one argument, pairs two. A named shape yields its name alone and
// is not expanded, so its declaration has to come from ts_declaration. JsonValue and JsonObject
// are likewise only mentioned here.
std::string ts_type(const Shape& s) {
  switch (s.kind) {
    case Kind::boolean: return "boolean";
    case Kind::integer:
    case Kind::number: return "number";
    case Kind::string: return "string";
    case Kind::any: return "JsonValue";
    case Kind::object: return "JsonObject";
    case Kind::optional: return bracketed(s.args[0]) + " | null";
    case Kind::list: return bracketed(s.args[0]) + "[]";
    case Kind::map: return "Record<string, string>";
    case Kind::pair: return "[" + ts_type(s.args[0]) + ", " + ts_type(s.args[1]) + "]";
    case Kind::named: return ts_name(s.name);
  }
  return "JsonValue";
}

std::string ts_declaration(const json::shape::Entry& e) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::remove_cvref_t<decltype(x)>;
        // The last branch takes whatever is left, so a new alternative in Entry fails to compile
        // unless union_text accepts it.
        if constexpr (std::is_same_v<X, json::shape::RecordShape>) {
          return record_text(x);
        } else if constexpr (std::is_same_v<X, json::shape::EnumShape>) {
          return enum_text(x);
        } else {
          return union_text(x);
        }
      },
      e);
}

std::string ts_command(std::string_view name, const app::commands::CommandSignature& s) {
  using Answer = app::commands::CommandSignature::Answer;
  std::string result;
  switch (s.answer) {
    case Answer::json: result = ts_type(s.result); break;
    case Answer::null: result = "null"; break;
    case Answer::bytes: result = "ArrayBuffer"; break;
    case Answer::unknown: result = "unknown"; break;
  }
  // Arguments are written as input, so fields with a fallback may be omitted; the result is
  // described as the codec writes it.
  return "  " + property(name) + ": {\n    args: " + object_of(s.args, true, "    ") + ";\n    result: " + result + ";\n  };\n";
}

}  // namespace nuvex::tools::records
