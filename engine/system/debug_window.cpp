/*
 * Keeps the debug window's record in the runtime state: StartDbgWindow makes it, OpenDbgWindow
 * adds the tool window and a list box filling its client area, the message hooks keep that list
 * box sized and painted, and StopDbgWindow frees it.
 */
#include "system/debug_window.h"

#include <new>

#include "system/listbox.h"
#include "system/runtime.h"
#include "system/state.h"

namespace quarlo {
namespace {

constexpr int64_t kDbgWndW = 384, kDbgWndH = 512;

ListBox* Box() {
  DbgWnd* d = State().dbgWnd;
  return d ? d->listBox : nullptr;
}

}  // namespace

void StartDbgWindow() {
  // Value-initialised, so window and listBox start empty; the block comes from the tagged
  // allocator and goes back through FreeBlock.
  State().dbgWnd = new (AllocTagged(sizeof(DbgWnd), nullptr)) DbgWnd{};
}

void OpenDbgWindow() {
  DbgWnd* d = State().dbgWnd;
  if (!d) return;
  d->window = platform::CreateToolWindow(u"Tavu debug window", kDbgWndW, kDbgWndH);
  if (!d->window) return;
  d->listBox = new ListBox(d->window, 0, 0, platform::ClientWidth(d->window),
                           platform::ClientHeight(d->window));
  platform::ShowWindow(d->window);
}

bool IsDbgWindow(platform::WindowId window) {
  const DbgWnd* d = State().dbgWnd;
  // Window 0 never matches, so a record without a window claims no messages.
  return d && window != 0 && window == d->window;
}

void DbgWindowMessage(const platform::Message& msg) {
  ListBox* box = Box();
  if (!box) return;
  if (msg.kind == platform::MsgKind::Size && msg.state != platform::SizeState::Minimized) {
    box->Move(0, 0, msg.width, msg.height);
  } else if (msg.kind == platform::MsgKind::Paint) {
    box->Redraw();
  }
}

void PaintDbgWindow() {
  if (ListBox* box = Box()) box->Update();
}

void StopDbgWindow() {
  Runtime& rt = State();
  if (!rt.dbgWnd) return;
  delete rt.dbgWnd->listBox;
  rt.dbgWnd->~DbgWnd();
  FreeBlock(rt.dbgWnd);
  rt.dbgWnd = nullptr;
}

}  // namespace quarlo
