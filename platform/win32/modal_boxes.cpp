// The modal boxes: the notice box, a small window class of the program's own
// laid out like a classic message box without an icon, and the scope that
// disables the program's other windows while one is open.
#include <algorithm>
#include <string_view>

#include "platform/win32/modal_boxes.h"
#include "platform/win32/peer_factory.h"
#include "platform/win32/wide.h"
#include "platform/win32/desktop.h"
#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

namespace {

constexpr wchar_t kNoticeClass[] = L"RedivBotNotice";

struct Notice {
  std::wstring text;
  HFONT font = nullptr;
  RECT text_rect{};
  HWND button = nullptr;
  bool modeless = false;
  bool* closed = nullptr;  // the modal loop's flag, while it runs
  Win32Backend* backend = nullptr;
};

void copy_to_clipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = GlobalLock(mem)) {
      std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(p));
      GlobalUnlock(mem);
      if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    } else {
      GlobalFree(mem);
    }
  }
  CloseClipboard();
}

Notice* notice_of(HWND w) {
  wchar_t name[32] = L"";
  if (!w || !GetClassNameW(w, name, 32) || std::wstring_view(name) != kNoticeClass) return nullptr;
  return reinterpret_cast<Notice*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

void close_notice(HWND w, Notice* n) {
  if (n->modeless) {
    DestroyWindow(w);
  } else if (n->closed) {
    *n->closed = true;
  }
}

LRESULT CALLBACK notice_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* n = reinterpret_cast<Notice*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!n) return DefWindowProcW(w, msg, wp, lp);
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) close_notice(w, n);
      return 0;
    case WM_CLOSE:
      close_notice(w, n);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      HGDIOBJ old = SelectObject(dc, n->font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      RECT r = n->text_rect;
      DrawTextW(dc, n->text.c_str(), static_cast<int>(n->text.size()), &r,
                DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      SelectObject(dc, old);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // The box goes with its owner too (the program ending with it open).
      SetWindowLongPtrW(w, GWLP_USERDATA, 0);
      if (n->closed) *n->closed = true;
      if (n->modeless && n->backend) n->backend->modeless_notice_gone(w);
      if (n->font) DeleteObject(n->font);
      delete n;
      return DefWindowProcW(w, msg, wp, lp);
    default:
      return DefWindowProcW(w, msg, wp, lp);
  }
}

HFONT message_font() {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof(m);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) return CreateFontIndirectW(&m.lfMessageFont);
  return nullptr;
}

}  // namespace

bool register_notice_class(HINSTANCE instance) { return register_window_class(instance, kNoticeClass, notice_proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)); }

namespace {

// Lays the box out for its text and creates it, hidden; null on failure.
// The Notice belongs to the window from then on.
HWND create_notice(Win32Backend& backend, HWND owner, const std::string& caption, const std::string& text,
                   bool modeless, bool* closed) {
  auto* n = new Notice;
  n->text = to_wide(text);
  n->font = message_font();
  n->modeless = modeless;
  n->closed = closed;
  n->backend = &backend;
  HFONT font = n->font ? n->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

  // Dialog units of the message font give the margins and the button size.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE sz{};
  GetTextExtentPoint32W(dc, kAlphabet, 52, &sz);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int du_x = (sz.cx / 26 + 1) / 2;
  const int du_y = tm.tmHeight;
  const int margin_x = MulDiv(8, du_x, 4);
  const int margin_y = MulDiv(8, du_y, 8);
  const int spacing = MulDiv(10, du_y, 8);
  const int button_w = MulDiv(50, du_x, 4);
  const int button_h = MulDiv(14, du_y, 8);
  RECT tr{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  DrawTextW(dc, n->text.c_str(), static_cast<int>(n->text.size()), &tr,
            DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  const int client_w = std::max<int>(tr.right, button_w) + 2 * margin_x;
  const int client_h = margin_y + tr.bottom + spacing + button_h + margin_y;
  n->text_rect = RECT{margin_x, margin_y, margin_x + tr.right, margin_y + tr.bottom};

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // Every box is topmost. The modeless one stays above the main window, which
  // is always on top. A modal one opened by a timer while another program is in
  // front would open behind it, since Windows does not bring a background
  // program to the front, and every turn would wait on it unseen all night.
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_TOPMOST;
  RECT outer{0, 0, client_w, client_h};
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  const int w = outer.right - outer.left;
  const int h = outer.bottom - outer.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;

  HWND box = CreateWindowExW(ex_style, kNoticeClass, to_wide(caption).c_str(), style, x, y, w, h, owner,
                             nullptr, backend.instance(), n);
  if (!box) {
    if (n->font) DeleteObject(n->font);
    delete n;
    return nullptr;
  }
  mark_dialog_keys(box);
  n->button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                              (client_w - button_w) / 2, client_h - margin_y - button_h, button_w, button_h,
                              box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), backend.instance(),
                              nullptr);
  SendMessageW(n->button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return box;
}

}  // namespace

bool notice_copy_key(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != 'C' || GetKeyState(VK_CONTROL) >= 0 || !msg.hwnd) return false;
  HWND box = GetAncestor(msg.hwnd, GA_ROOT);
  const Notice* n = notice_of(box);
  if (!n) return false;
  copy_to_clipboard(box, n->text);
  return true;
}

void run_notice_box(Win32Backend& backend, ModalScope& scope, HWND owner, const std::string& caption,
                    const std::string& text) {
  bool closed = false;
  HWND box = create_notice(backend, owner, caption, text, false, &closed);
  if (!box) return;
  backend.box_waits();  // asked before the box takes the front, if Windows lets it
  ShowWindow(box, SW_SHOWNORMAL);
  SetForegroundWindow(box);
  if (const Notice* n = notice_of(box)) SetFocus(n->button);

  MSG msg;
  while (!closed) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
      break;
    }
    backend.handle_message(msg);
  }
  scope.end();
  if (IsWindow(box)) {
    if (Notice* n = notice_of(box)) n->closed = nullptr;
    DestroyWindow(box);
  }
}

HWND open_modeless_notice(Win32Backend& backend, HWND owner, const std::string& caption, const std::string& text) {
  HWND box = create_notice(backend, owner, caption, text, true, nullptr);
  if (!box) return nullptr;
  // Shown without taking the keyboard from whatever the user is typing in.
  ShowWindow(box, SW_SHOWNOACTIVATE);
  return box;
}

// --- ModalScope: what a modal box does to the program's other windows.

namespace {

struct Collect {
  HWND keep;
  std::vector<HWND>* disabled;
  std::vector<HWND>* topmost;
};

BOOL CALLBACK collect_window(HWND w, LPARAM lp) {
  auto* c = reinterpret_cast<Collect*>(lp);
  if (!IsWindowVisible(w)) return TRUE;
  if (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) c->topmost->push_back(w);
  if (w != c->keep && IsWindowEnabled(w)) c->disabled->push_back(w);
  return TRUE;
}

}  // namespace

ModalScope::ModalScope(HWND keep_enabled) {
  active_ = GetActiveWindow();
  Collect c{keep_enabled, &disabled_, &topmost_};
  EnumThreadWindows(GetCurrentThreadId(), collect_window, reinterpret_cast<LPARAM>(&c));
  for (HWND w : topmost_) {
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  for (HWND w : disabled_) EnableWindow(w, FALSE);
}

void ModalScope::end() {
  if (ended_) return;
  ended_ = true;
  for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) {
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  }
  for (HWND w : topmost_) {
    if (IsWindow(w)) {
      SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
  }
  if (active_ && IsWindow(active_) && IsWindowVisible(active_)) SetActiveWindow(active_);
}

}  // namespace rediv::platform::win32
