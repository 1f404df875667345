/*
 * Writes the debug log: status lines go only to the file, while lines from WriteDbgLines and
 * DbgLog go to the debug window's list box, when it has one, and to the file. OpenDbgFile must run
 * before anything reaches the file; before it and after CloseDbgFile, file output is dropped.
 */
#include "system/debug_log.h"

#include <cstdio>
#include <string>

#include "quarlo/utf8.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"
#include "system/state.h"

namespace quarlo {
namespace {

constexpr int64_t kListBoxLines = 500;

// Each line is flushed at once, so the file holds every line written so far.
void WriteLine(std::u16string_view line) {
  FILE* f = State().dbgFile;
  if (!f) return;
  std::string utf8 = quarlo::ToUtf8(line);
  utf8 += "\r\n";
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fflush(f);
}

// Unknown kinds give null, which WriteDbgStatus turns into an internal error.
const char16_t* StatusText(int64_t kind) {
  switch (kind) {
    case DbgStatus::Started: return u"起動しました。";
    case DbgStatus::NoTitle: return u"タイトル名が設定されていません。";
    case DbgStatus::NoIcon: return u"アイコンが設定されていません。";
    case DbgStatus::Ended: return u"正常終了しました。";
    case DbgStatus::CheckLeak: return u"メモリリークをチェック中…。";
    case DbgStatus::Leak: return u"メモリリークを検出しました。";
    default: return nullptr;
  }
}

}  // namespace

bool OpenDbgFile() {
  FILE* f = std::fopen("Dbg.txt", "wb");
  if (!f) return false;
  static const unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
  std::fwrite(kBom, 1, sizeof kBom, f);
  State().dbgFile = f;
  return true;
}

bool CloseDbgFile() {
  Runtime& rt = State();
  if (!rt.dbgFile) return false;
  WriteLine(u"Tavu: OK.");
  std::fclose(rt.dbgFile);
  rt.dbgFile = nullptr;
  return true;
}

// The line reads "Tavu: " and the status text, then the detail in square brackets when one is
// given.
void WriteDbgStatus(int64_t kind, std::optional<std::u16string_view> detail) {
  if (ReleaseMode() || !State().dbgFile) return;
  const char16_t* text = StatusText(kind);
  if (!text) ThrowErr(ErrCode::Internal);
  std::u16string line = u"Tavu: ";
  line += text;
  if (detail) {
    line += u'[';
    line += *detail;
    line += u']';
  }
  WriteLine(line);
}

}  // namespace quarlo

namespace quarlo {
namespace {

void LogLine(std::u16string_view line) {
  if (DbgWnd* wnd = State().dbgWnd; wnd && wnd->listBox) {
    ListBox& box = *wnd->listBox;
    box.AddString(line);
    // The line goes in first and the oldest goes out after, so 500 stay.
    if (box.Count() == kListBoxLines + 1) box.DeleteString(0);
    box.ScrollToBottom();
  }
  WriteLine(line);
}

}  // namespace

void WriteDbgLines(std::string_view ascii) {
  if (ReleaseMode()) return;
  while (!ascii.empty()) {
    // A final line without LF takes the rest, and a trailing LF ends the loop without an empty
    // line: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
    size_t end = ascii.find('\n');
    std::string_view line = ascii.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Compiler logs are ASCII; any other byte shows as a replacement mark.
    std::u16string units;
    for (char c : line) units += static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'\uFFFD';
    LogLine(units);
    ascii = end == std::string_view::npos ? std::string_view() : ascii.substr(end + 1);
  }
}

}  // namespace quarlo

// A null Str is logged as "null"; in release mode the call is an internal error rather than a
// no-op.
extern "C" void DbgLog(quarlo::Str* text) {
  quarlo::RequireStarted();
  using namespace quarlo;
  if (ReleaseMode()) ThrowErr(ErrCode::Internal);
  LogLine(text ? std::u16string_view(StrUnits(text), static_cast<size_t>(text->len)) : u"null");
}
