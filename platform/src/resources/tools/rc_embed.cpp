// rc_embed.cpp - build tool: turns a resource script's BITMAP and ICON lines into a C++ resource table.
//
//   rc_embed SCRIPT.rc OUT.cpp DEPFILE TYPE...      (TYPE: BITMAP or ICON)
//
// Understands the subset of the script language that korvane.rc uses and
// windres also compiles:
//   #include "header.h"          read for its "#define NAME number" lines; macros
//                                  (NAME(x) ..., or NAME made by MACRO(...)) are passed over
//   <id or NAME> BITMAP "file"     the whole .bmp file, as it is
//   <id or NAME> ICON "file"       an .ico: one ICON per image (ids 1, 2, ... in
//                                  script order, as windres numbers them) and an
//                                  ICON_GROUP directory under the given id
//   <id> VERSIONINFO ... BEGIN ... END   Windows' file version block: passed over,
//                                  as nothing on Linux reads it
//   // and /* */ comments, blank lines
// A NAME that the headers define is that number; any other NAME is a string
// name, as windres takes it. Paths are relative to the script's folder. Only
// the TYPEs given are written. Anything it does not understand, and any file
// that is missing or malformed, is an error: it prints the line and exits 1,
// which fails the build. DEPFILE lists the script, its headers and every file
// it names, for the build tool to re-run it when one of them changes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string type;  // BITMAP, ICON or ICON_GROUP
  int id;            // 0 when named by a string
  std::string name;
  std::string comment;
  std::vector<unsigned char> bytes;
};

struct Script {
  std::string path;
  std::string folder;
  std::map<std::string, long> defines;
  std::vector<std::string> depends;
  std::vector<Entry> entries;
  int nextIconId = 1;
};

bool Fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
  return false;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The text with // and /* */ comments blanked out, line breaks kept so line
// numbers stay right. False on an unterminated /* comment.
bool StripComments(const std::string& text, std::string* out) {
  enum { CODE, STRING, LINE, BLOCK } state = CODE;
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case CODE:
        if (c == '/' && next == '/') {
          state = LINE;
          ++i;
        } else if (c == '/' && next == '*') {
          state = BLOCK;
          *out += ' ';
          ++i;
        } else {
          if (c == '"') state = STRING;
          *out += c;
        }
        break;
      case STRING:
        if (c == '"' || c == '\n') state = CODE;
        *out += c;
        break;
      case LINE:
        if (c == '\n') {
          state = CODE;
          *out += c;
        }
        break;
      case BLOCK:
        if (c == '\n') {
          *out += c;
        } else if (c == '*' && next == '/') {
          state = CODE;
          ++i;
        }
        break;
    }
  }
  return state != BLOCK;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool IsIdentifier(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// "file" with nothing else in the word, as a path; empty when not quoted.
std::string Unquote(const std::string& word) {
  if (word.size() < 3 || word.front() != '"' || word.back() != '"') return "";
  std::string inner = word.substr(1, word.size() - 2);
  if (inner.find_first_of("\"\\") != std::string::npos) return "";
  return inner;
}

// Each line of a comment-free text with its number, trimmed.
template <typename Visit>
bool ForEachLine(const std::string& text, Visit visit) {
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    if (!visit(number, line)) return false;
  }
  return true;
}

bool ReadText(const std::string& path, const std::string& where, Script* script, std::string* text) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, &bytes)) return Fail(where, "cannot read " + path);
  script->depends.push_back(path);
  if (!StripComments(std::string(bytes.begin(), bytes.end()), text)) return Fail(path, "unterminated /* comment");
  return true;
}

// NAME( with NAME an identifier: the start of a macro's parameters or of a macro call.
bool IsMacroCall(const std::string& s) {
  const size_t open = s.find('(');
  return open != std::string::npos && IsIdentifier(s.substr(0, open));
}

// A header's "#define NAME number" lines; its include guard, #pragma once and
// macros (text for windres, such as the version) are passed over.
bool ReadHeader(const std::string& path, const std::string& where, Script* script) {
  std::string text;
  if (!ReadText(path, where, script, &text)) return false;
  return ForEachLine(text, [&](int number, const std::string& line) {
    const std::string at = path + ":" + std::to_string(number);
    const std::vector<std::string> w = Words(line);
    if (w[0] == "#define" && w.size() == 3 && IsIdentifier(w[1]) && IsNumber(w[2])) {
      script->defines[w[1]] = std::strtol(w[2].c_str(), nullptr, 10);
      return true;
    }
    if (w[0] == "#define" && w.size() >= 3 && (IsMacroCall(w[1]) || (IsIdentifier(w[1]) && IsMacroCall(w[2]))))
      return true;
    const bool guard = (w[0] == "#define" && w.size() == 2) || (w[0] == "#ifndef" && w.size() == 2) ||
                       (w[0] == "#endif" && w.size() == 1) || (w[0] == "#pragma" && w.size() == 2 && w[1] == "once");
    return guard || Fail(at, "cannot read this line: '" + line + "' (only #define NAME number)");
  });
}

uint32_t Le(const std::vector<unsigned char>& b, size_t at, int count) {
  uint32_t v = 0;
  for (int k = count - 1; k >= 0; --k) v = v * 256 + b[at + static_cast<size_t>(k)];
  return v;
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == ' ' ? "\\ " : std::string(1, c));
  return out;
}

bool AddIcon(Script* script, const std::string& at, int id, const std::string& name, const std::string& file,
             const std::vector<unsigned char>& ico) {
  // 6-byte header (reserved 0, type 1, count), then 16 bytes per image: its
  // size, colours, planes, bit count, byte count and offset in the file.
  if (ico.size() < 6 || Le(ico, 0, 2) != 0 || Le(ico, 2, 2) != 1 || Le(ico, 4, 2) == 0)
    return Fail(at, file + ": not an icon file");
  const uint32_t count = Le(ico, 4, 2);
  const size_t directoryEnd = 6 + 16 * static_cast<size_t>(count);
  if (directoryEnd > ico.size()) return Fail(at, file + ": directory past the end of the file");
  Entry group{"ICON_GROUP", id, name, file + ", group directory", {0, 0, 1, 0}};
  group.bytes.push_back(static_cast<unsigned char>(count & 0xFF));
  group.bytes.push_back(static_cast<unsigned char>(count >> 8));
  for (uint32_t k = 0; k < count; ++k) {
    const size_t entry = 6 + 16 * static_cast<size_t>(k);
    const uint64_t size = Le(ico, entry + 8, 4), offset = Le(ico, entry + 12, 4);
    if (size == 0 || offset < directoryEnd || offset + size > ico.size())
      return Fail(at, file + ": image " + std::to_string(k) + " lies outside the file");
    // The group entry is the file's entry with the image's ICON id in place of its offset.
    const int iconId = script->nextIconId++;
    group.bytes.insert(group.bytes.end(), ico.begin() + static_cast<long>(entry), ico.begin() + static_cast<long>(entry + 12));
    group.bytes.push_back(static_cast<unsigned char>(iconId & 0xFF));
    group.bytes.push_back(static_cast<unsigned char>(iconId >> 8));
    script->entries.push_back(Entry{"ICON", iconId, "", file + ", image " + std::to_string(k),
                                    std::vector<unsigned char>(ico.begin() + static_cast<long>(offset),
                                                               ico.begin() + static_cast<long>(offset + size))});
  }
  script->entries.push_back(group);
  return true;
}

bool ReadScript(Script* script) {
  std::string text;
  if (!ReadText(script->path, script->path, script, &text)) return false;
  // Inside a VERSIONINFO statement: its header lines, then BEGIN ... END blocks.
  bool inVersion = false;
  int depth = 0;
  std::string versionAt;
  const bool read = ForEachLine(text, [&](int number, const std::string& line) {
    const std::string at = script->path + ":" + std::to_string(number);
    const std::vector<std::string> w = Words(line);
    if (inVersion) {
      if (w[0] == "BEGIN" || w[0] == "{") ++depth;
      if (w[0] == "END" || w[0] == "}") {
        if (depth == 0) return Fail(at, "END without BEGIN in the VERSIONINFO statement");
        if (--depth == 0) inVersion = false;
      }
      return true;
    }
    if (w.size() == 2 && w[1] == "VERSIONINFO" && (IsNumber(w[0]) || IsIdentifier(w[0]))) {
      inVersion = true;
      versionAt = at;
      return true;
    }
    if (w[0] == "#include") {
      const std::string header = w.size() == 2 ? Unquote(w[1]) : "";
      if (header.empty()) return Fail(at, "cannot read this line: '" + line + "' (#include \"file\")");
      return ReadHeader(script->folder + header, at, script);
    }
    const std::string file = w.size() == 3 ? Unquote(w[2]) : "";
    if (file.empty() || (w[1] != "BITMAP" && w[1] != "ICON") || !(IsNumber(w[0]) || IsIdentifier(w[0]))) {
      return Fail(at, "cannot embed this line: '" + line +
                          "'\nUnderstood: #include \"file\", <id or NAME> BITMAP \"file\", <id or NAME> ICON \"file\","
                          " // and /* */ comments, blank lines.");
    }
    long id = 0;
    std::string name;
    if (IsNumber(w[0])) {
      id = std::strtol(w[0].c_str(), nullptr, 10);
    } else if (script->defines.count(w[0])) {
      id = script->defines[w[0]];
    } else {
      name = w[0];
    }
    if (name.empty() && (id < 1 || id > 65535)) return Fail(at, "resource id " + std::to_string(id) + " is not in 1..65535");
    const std::string path = script->folder + file;
    std::vector<unsigned char> bytes;
    if (!ReadFile(path, &bytes)) return Fail(at, "no such file: " + path);
    script->depends.push_back(path);
    if (bytes.empty()) return Fail(at, "empty file: " + path);
    if (w[1] == "ICON") return AddIcon(script, at, static_cast<int>(id), name, file, bytes);
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return Fail(at, "not a .bmp file: " + path);
    script->entries.push_back(Entry{"BITMAP", static_cast<int>(id), name, file, bytes});
    return true;
  });
  if (read && inVersion) return Fail(versionAt, "the VERSIONINFO statement is never closed by its END");
  return read;
}

std::string Source(const Script& script, const std::set<std::string>& types) {
  std::string arrays, rows;
  int index = 0;
  for (const Entry& e : script.entries) {
    const std::string base = e.type == "ICON_GROUP" ? "ICON" : e.type;
    if (!types.count(base)) continue;
    const std::string data = "DATA_" + std::to_string(index++);
    arrays += "// " + e.comment + "\nconst unsigned char " + data + "[] = {";
    for (size_t i = 0; i < e.bytes.size(); ++i) {
      if (i % 16 == 0) arrays += "\n ";
      char byte[8];
      std::snprintf(byte, sizeof(byte), " 0x%02x,", e.bytes[i]);
      arrays += byte;
    }
    arrays += "\n};\n";
    const std::string key = e.name.empty() ? std::to_string(e.id) + ", nullptr" : "0, \"" + e.name + "\"";
    rows += "  {platform::ResourceType::" + e.type + ", " + key + ", " + data + ", sizeof(" + data + ")},\n";
  }
  const size_t slash = script.path.find_last_of('/');
  const std::string file = slash == std::string::npos ? script.path : script.path.substr(slash + 1);
  std::string out = "// Resources of " + file + ", generated by rc_embed; do not edit.\n";
  out += "#include \"resources/resources.h\"\n\nnamespace {\n\n" + arrays + "\n";
  if (index == 0) {
    out += "}  // namespace\n";
    return out;
  }
  out += "const platform::Resource TABLE[] = {\n" + rows + "};\n\n";
  out += "struct Registrar {\n  Registrar() { platform::RegisterResources(TABLE, sizeof(TABLE) / sizeof(TABLE[0])); }\n};\n";
  out += "const Registrar REGISTRAR;\n\n}  // namespace\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: rc_embed SCRIPT.rc OUT.cpp DEPFILE TYPE...   (TYPE: BITMAP or ICON)\n");
    return 2;
  }
  Script script;
  script.path = argv[1];
  const size_t slash = script.path.find_last_of('/');
  script.folder = slash == std::string::npos ? "" : script.path.substr(0, slash + 1);
  std::set<std::string> types;
  for (int i = 4; i < argc; ++i) {
    if (std::string(argv[i]) != "BITMAP" && std::string(argv[i]) != "ICON") {
      std::fprintf(stderr, "rc_embed: unknown type %s (BITMAP or ICON)\n", argv[i]);
      return 2;
    }
    types.insert(argv[i]);
  }
  if (!ReadScript(&script)) return 1;
  if (script.entries.empty()) {
    Fail(script.path, "names no resources");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << Source(script, types);
  std::ofstream deps(argv[3], std::ios::trunc);
  deps << Escape(argv[2]) << ":";
  for (const std::string& d : script.depends) deps << " \\\n  " << Escape(d);
  deps << "\n";
  if (!out || !deps) {
    std::fprintf(stderr, "rc_embed: cannot write %s or %s\n", argv[2], argv[3]);
    return 1;
  }
  return 0;
}
