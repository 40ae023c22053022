// Reports the program's windows as Windows itself sees them, for the tests
// that run the program under Wine: one JSON document on stdout.
//
//   window_probe top                 every top-level window of the program
//   window_probe children <hwnd>     every window inside that one
//   window_probe close <hwnd>        what the close box does (SC_CLOSE)
//   window_probe press <hwnd>        a button pressed as by its own click (BM_CLICK)
//   window_probe monitor <hwnd>      the monitor and work area the window is on
//   window_probe swap 0|1            swaps the mouse buttons, for programs started later too
//   window_probe clipboard <text>    puts the text on the clipboard
//   window_probe show <hwnd> minimise|restore
//   window_probe iconic <hwnd>       1 when the window is minimised, else 0
//   window_probe at <x> <y>          the class of the top-level window under the screen point
//   window_probe watch <seconds> [cover <x> <y> <w> <h>]
//       logs every mouse event of the desktop (a low-level hook), one JSON
//       object a line, after a line "ready"; with cover, a topmost window of
//       its own lies over that rectangle meanwhile
//   window_probe watch <seconds> endsession <presses>
//       the same, and once the program has pressed that many times, the
//       session's end as Windows tells it: WM_QUERYENDSESSION to each of the
//       program's top-level windows, then WM_ENDSESSION; each told with the
//       tick count when the program had answered
//   window_probe document <hwnd>     makes a stand-in of the engine's document
//       window inside the control <hwnd>, on the program's thread (see
//       document_stand_in.cpp, built beside this program); prints its handle
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Converts in two passes, the first only to learn the size. The length is passed explicitly, so no
// terminating null is counted or written. An empty string returns early because
// WideCharToMultiByte treats a length of 0 as an error.
std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string quoted(const std::wstring& w) {
  std::string out = "\"";
  // The bytes are taken as unsigned: as signed chars the UTF-8 bytes from 0x80 up would be
  // negative, pass the test for < 0x20 and be escaped one by one.
  for (unsigned char c : utf8(w)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring class_of(HWND w) {
  wchar_t name[256] = L"";
  GetClassNameW(w, name, 256);
  return name;
}

// A window's caption as the system keeps it: asks nothing of the window, so
// it works while the program is busy.
std::wstring caption_of(HWND w) {
  wchar_t t[512] = L"";
  GetWindowTextW(w, t, 512);
  return t;
}

// Controls keep their text themselves: WM_GETTEXT.
std::wstring text_of(HWND w) {
  // If the window does not answer, len and got keep their 0 and the result is an empty string. The
  // buffer has one character more than the text for the terminating null, which the final resize
  // cuts off again.
  DWORD_PTR len = 0;
  SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len);
  std::wstring t(len + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(t.data()), SMTO_ABORTIFHUNG, 2000, &got);
  t.resize(got);
  return t;
}

// Sends a message to another process's window without risking a hang: it gives up after 2 seconds,
// or sooner if the window counts as hung. A failed send returns 0, which callers cannot tell from
// a real answer of 0.
LRESULT ask(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, 2000, &r);
  return static_cast<LRESULT>(r);
}

std::string rect_json(const RECT& r) {
  char buf[96];
  // Edges become position and size: a RECT of 100, 100, 600, 500 is printed as [100, 100, 500,
  // 400].
  std::snprintf(buf, sizeof buf, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return buf;
}

// The fields shared by both listings, without the enclosing braces. The handle is printed in
// decimal, the form main() reads back. A top-level window's text comes from caption_of(), which
// does not wait for the program; a child's comes from text_of(), which may wait for each of its
// two messages.
std::string common_fields(HWND w, bool top_level) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "\"hwnd\": %lu, \"style\": %lu, \"exstyle\": %lu, \"visible\": %s, \"enabled\": %s, \"id\": %ld",
                static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w)),
                static_cast<unsigned long>(GetWindowLongW(w, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(w, GWL_EXSTYLE)), IsWindowVisible(w) ? "true" : "false",
                IsWindowEnabled(w) ? "true" : "false", static_cast<long>(GetWindowLongPtrW(w, GWLP_ID)));
  return std::string(buf) + ", \"class\": " + quoted(class_of(w)) + ", \"text\": " + quoted(top_level ? caption_of(w) : text_of(w));
}

// True when the class name starts with the prefix: rfind from position 0 can match only there.
bool is_program_class(const std::wstring& c) { return c.rfind(L"RedivBot", 0) == 0; }

// Shared by the two enumerations of list_top(): the first fills threads, the second reads them and
// fills windows. A thread is noted once for each matching window, so it may appear more than once.
struct Found {
  std::vector<HWND> windows;
  std::vector<DWORD> threads;
};

BOOL CALLBACK note_program_window(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  // The thread is kept rather than the window, so that windows of other classes on the same
  // thread, such as system dialogs, are found as well.
  if (is_program_class(class_of(w))) f->threads.push_back(GetWindowThreadProcessId(w, nullptr));
  return TRUE;
}

BOOL CALLBACK note_thread_window(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  const DWORD t = GetWindowThreadProcessId(w, nullptr);
  for (DWORD known : f->threads) {
    if (known == t) {
      f->windows.push_back(w);
      // Stopping at the first match keeps a window from being listed twice when its thread was
      // noted twice.
      break;
    }
  }
  return TRUE;
}

// Fields that depend on the control's class, each starting with a comma so they can follow
// common_fields(); an empty string for other classes. The class names are compared without regard
// to case, as Windows itself does.
std::string extra_fields(HWND w) {
  const std::wstring c = class_of(w);
  char buf[256] = "";
  if (_wcsicmp(c.c_str(), L"Button") == 0) {
    std::snprintf(buf, sizeof buf, ", \"checked\": %ld", static_cast<long>(ask(w, BM_GETCHECK)));
  } else if (_wcsicmp(c.c_str(), L"ComboBox") == 0) {
    DWORD start = 0, end = 0;
    // Without pointers to fill in, CB_GETEDITSEL returns both ends packed in one value, which
    // works across processes. 0x00050002 means a selection from 2 to 5.
    const LRESULT sel = ask(w, CB_GETEDITSEL);
    start = LOWORD(sel);
    end = HIWORD(sel);
    std::snprintf(buf, sizeof buf, ", \"item_index\": %ld, \"selection\": [%lu, %lu], \"items\": [",
                  static_cast<long>(ask(w, CB_GETCURSEL)), start, end);
    std::string out = buf;
    const long count = static_cast<long>(ask(w, CB_GETCOUNT));
    for (long i = 0; i < count; ++i) {
      // The length comes without the terminating null, hence the extra character; the resize below
      // trims the item to what was copied, or to nothing if the control reported an error.
      std::wstring item(static_cast<std::size_t>(ask(w, CB_GETLBTEXTLEN, static_cast<WPARAM>(i))) + 1, L'\0');
      const LRESULT n = ask(w, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
      item.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      out += (i ? ", " : "") + quoted(item);
    }
    return out + "]";
  } else if (_wcsicmp(c.c_str(), L"ComboLBox") == 0) {
    std::snprintf(buf, sizeof buf, ", \"item_height\": %ld", static_cast<long>(ask(w, LB_GETITEMHEIGHT, 0)));
  } else if (_wcsicmp(c.c_str(), L"Edit") == 0) {
    std::snprintf(buf, sizeof buf, ", \"limit\": %ld", static_cast<long>(ask(w, EM_GETLIMITTEXT)));
  } else if (_wcsicmp(c.c_str(), PROGRESS_CLASSW) == 0) {
    // The progress bar's messages lie above WM_USER, where Windows does not carry pointers across
    // processes, so the range is read through return values: TRUE asks for the low limit, FALSE
    // for the high one.
    std::snprintf(buf, sizeof buf, ", \"position\": %ld, \"range\": [%ld, %ld]", static_cast<long>(ask(w, PBM_GETPOS)),
                  static_cast<long>(ask(w, PBM_GETRANGE, TRUE)), static_cast<long>(ask(w, PBM_GETRANGE, FALSE)));
  }
  return buf;
}

// WM_NULL does nothing in the window, so an answer shows only that its thread is handling
// messages.
bool responds(HWND w) {
  DWORD_PTR r = 0;
  return SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &r) != 0;
}

// The window with the keyboard focus in w's thread.
unsigned long focus_of(HWND w) {
  // GetFocus would only see the calling thread's own focus; GetGUIThreadInfo reads another
  // thread's, provided cbSize is set first.
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) return 0;
  return static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(info.hwndFocus));
}

int list_top() {
  Found f;
  // Two separate passes, because a dialog can lie above the program's main window and be
  // enumerated before any window has identified its thread. Hidden windows are included and carry
  // "visible": false.
  EnumWindows(note_program_window, reinterpret_cast<LPARAM>(&f));
  EnumWindows(note_thread_window, reinterpret_cast<LPARAM>(&f));
  std::printf("[");
  bool first = true;
  for (HWND w : f.windows) {
    RECT outer{}, client{};
    GetWindowRect(w, &outer);
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    HWND owner = GetWindow(w, GW_OWNER);
    // A window that does not respond is still listed, only without its extra fields, since each of
    // those questions could wait 2 seconds. A client rectangle starts at 0, 0, so its right and
    // bottom are the width and height.
    std::printf("%s\n{%s, \"outer\": %s, \"client_origin\": [%ld, %ld], \"client_size\": [%ld, %ld], \"owner\": %lu, "
                "\"foreground\": %s, \"focus\": %lu%s}",
                first ? "" : ",", common_fields(w, true).c_str(), rect_json(outer).c_str(), origin.x, origin.y, client.right,
                client.bottom, static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(owner)),
                GetForegroundWindow() == w ? "true" : "false", focus_of(w), responds(w) ? extra_fields(w).c_str() : "");
    first = false;
  }
  std::printf("]\n");
  return 0;
}

struct Children {
  HWND top;
  std::vector<HWND> windows;
};

BOOL CALLBACK note_child(HWND w, LPARAM lp) {
  reinterpret_cast<Children*>(lp)->windows.push_back(w);
  return TRUE;
}

int list_children(HWND top) {
  if (!IsWindow(top)) {
    std::fprintf(stderr, "no such window\n");
    return 1;
  }
  // Checked once up front: in a busy program each question to each child would otherwise run into
  // its own timeout. The exit code 3 tells this case apart from a missing window, which gives 1.
  if (!responds(top)) {
    std::fprintf(stderr, "the window does not answer\n");
    return 3;
  }
  Children ch{top, {}};
  // EnumChildWindows goes down through all levels, not just direct children, so each entry names
  // its parent for the reader to rebuild the tree.
  EnumChildWindows(top, note_child, reinterpret_cast<LPARAM>(&ch));
  std::printf("[");
  bool first = true;
  for (HWND w : ch.windows) {
    RECT r{};
    GetWindowRect(w, &r);
    HWND parent = GetParent(w);
    // The RECT is treated as two points, its corners, and moved from screen coordinates to the
    // parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    std::printf("%s\n{%s, \"bounds\": %s, \"parent\": %lu%s}", first ? "" : ",", common_fields(w, false).c_str(),
                rect_json(r).c_str(), static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(parent)),
                extra_fields(w).c_str());
    first = false;
  }
  std::printf("]\n");
  return 0;
}

int show_monitor(HWND w) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // With MONITOR_DEFAULTTONULL a window outside every monitor is reported as an error instead of
  // being assigned to the nearest one.
  HMONITOR m = MonitorFromWindow(w, MONITOR_DEFAULTTONULL);
  if (!m || !GetMonitorInfoW(m, &info)) {
    std::fprintf(stderr, "no monitor\n");
    return 1;
  }
  std::printf("{\"monitor\": %s, \"work\": %s}\n", rect_json(info.rcMonitor).c_str(), rect_json(info.rcWork).c_str());
  return 0;
}

int set_clipboard(const char* utf8_text) {
  // The length of -1 makes the count include the terminating null, which CF_UNICODETEXT requires.
  // The memory is movable because SetClipboardData demands it, and after a successful call it
  // belongs to the system, so it is not freed here.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8_text, -1, nullptr, 0);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(n) * sizeof(wchar_t));
  if (!mem) return 1;
  MultiByteToWideChar(CP_UTF8, 0, utf8_text, -1, static_cast<wchar_t*>(GlobalLock(mem)), n);
  GlobalUnlock(mem);
  if (!OpenClipboard(nullptr)) return 1;
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  CloseClipboard();
  return ok ? 0 : 1;
}

const char* mouse_message_name(WPARAM m) {
  switch (m) {
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "ldown";
    case WM_LBUTTONUP: return "lup";
    case WM_RBUTTONDOWN: return "rdown";
    case WM_RBUTTONUP: return "rup";
    case WM_MBUTTONDOWN: return "mdown";
    case WM_MBUTTONUP: return "mup";
    default: return "other";
  }
}

int g_presses_before_the_end = -1;  // the program's presses to wait for; -1: no session end
bool g_end_due = false;

LRESULT CALLBACK log_mouse(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
    constexpr ULONG_PTR kTagMask = 0xFF000000, kTag = 0x52000000;  // the program's own events
    if (wp == WM_LBUTTONDOWN && (m->flags & LLMHF_INJECTED) && (m->dwExtraInfo & kTagMask) == kTag &&
        g_presses_before_the_end > 0 && --g_presses_before_the_end == 0) {
      g_end_due = true;
    }
    std::printf("{\"event\": \"%s\", \"x\": %ld, \"y\": %ld, \"injected\": %s, \"extra\": %lu, \"time\": %lu}\n",
                mouse_message_name(wp), m->pt.x, m->pt.y, (m->flags & LLMHF_INJECTED) ? "true" : "false",
                static_cast<unsigned long>(m->dwExtraInfo), static_cast<unsigned long>(m->time));
    std::fflush(stdout);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK cover_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // The class is registered without a background brush, so the cover has to paint itself;
  // returning 1 tells Windows that the background is done.
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(w, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNSHADOW));
    return 1;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

struct ProgramWindows {
  DWORD pid = 0;
  std::vector<HWND> windows;
};

BOOL CALLBACK add_program_window(HWND w, LPARAM lp) {
  auto* program = reinterpret_cast<ProgramWindows*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == program->pid) program->windows.push_back(w);
  return TRUE;
}

// The session ends, told as Windows tells it, to the process of the main window.
void end_session() {
  ProgramWindows program;
  HWND main = FindWindowW(L"RedivBotForm", nullptr);
  if (!main || !GetWindowThreadProcessId(main, &program.pid)) {
    std::printf("{\"event\": \"no program\"}\n");
    return;
  }
  EnumWindows(add_program_window, reinterpret_cast<LPARAM>(&program));
  const std::vector<HWND>& windows = program.windows;
  for (UINT msg : {WM_QUERYENDSESSION, WM_ENDSESSION}) {
    for (HWND w : windows) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(w, msg, msg == WM_ENDSESSION ? TRUE : 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &answer);
    }
    std::printf("{\"event\": \"%s\", \"time\": %lu, \"windows\": %u}\n",
                msg == WM_ENDSESSION ? "endsession" : "queryendsession", GetTickCount(),
                static_cast<unsigned>(windows.size()));
    std::fflush(stdout);
  }
}

int watch(DWORD seconds, const RECT* cover) {
  HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, log_mouse, GetModuleHandleW(nullptr), 0);
  if (!hook) {
    std::fprintf(stderr, "no low-level mouse hook\n");
    return 1;
  }
  HWND cover_window = nullptr;
  if (cover) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = cover_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ProbeCover";
    RegisterClassW(&wc);
    cover_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"ProbeCover", L"cover",
                                   WS_POPUP, cover->left, cover->top, cover->right - cover->left,
                                   cover->bottom - cover->top, nullptr, nullptr, wc.hInstance, nullptr);
    if (!cover_window) {
      std::fprintf(stderr, "no cover window\n");
      return 1;
    }
    SetWindowPos(cover_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
  MSG msg;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT) == WAIT_FAILED) break;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (g_end_due) {
      g_end_due = false;
      end_session();
    }
  }
  if (cover_window) DestroyWindow(cover_window);
  UnhookWindowsHookEx(hook);
  return 0;
}

// Another program in front: an ordinary window of its own, brought to the
// foreground and kept there (as far as anyone leaves it) for the seconds given.
int front(DWORD seconds) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ProbeFront";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"ProbeFront", L"another program", WS_OVERLAPPEDWINDOW, 700, 20, 300, 200, nullptr,
                           nullptr, wc.hInstance, nullptr);
  if (!w) return 1;
  ShowWindow(w, SW_SHOWNORMAL);
  SetForegroundWindow(w);
  const ULONGLONG end = GetTickCount64() + seconds * 1000ull;
  bool told = false;
  MSG msg;
  while (GetTickCount64() < end) {
    if (!told && GetForegroundWindow() == w) {
      std::printf("ready\n");
      std::fflush(stdout);
      told = true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DestroyWindow(w);
  return told ? 0 : 1;
}

}  // namespace

namespace {

// The stand-in library beside this program, its hook set on the thread of
// the control's window until the stand-in window is there.
int document_stand_in(HWND control) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dll = path;
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"document_stand_in.dll";
  HMODULE module = LoadLibraryW(dll.c_str());
  FARPROC found = module ? GetProcAddress(module, "document_stand_in_hook") : nullptr;
  HOOKPROC hook = nullptr;
  static_assert(sizeof(hook) == sizeof(found));
  std::memcpy(&hook, &found, sizeof(hook));
  const DWORD thread = GetWindowThreadProcessId(control, nullptr);
  HHOOK set = hook && thread ? SetWindowsHookExW(WH_GETMESSAGE, hook, module, thread) : nullptr;
  if (!set) {
    std::fprintf(stderr, "document: no hook (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  HWND made = nullptr;
  for (int i = 0; i < 200 && !made; ++i) {
    PostMessageW(control, WM_NULL, 0, 0);
    Sleep(50);
    made = FindWindowExW(control, nullptr, L"Internet Explorer_Server", nullptr);
    if (!made) {
      HWND view = FindWindowExW(control, nullptr, L"Shell DocObject View", nullptr);
      if (view) made = FindWindowExW(view, nullptr, L"Internet Explorer_Server", nullptr);
    }
  }
  UnhookWindowsHookEx(set);
  std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(made)));
  return made ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "top") return list_top();
  if (argc >= 3 && std::string(argv[1]) == "children") {
    return list_children(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10))));
  }
  if (argc >= 3 && std::string(argv[1]) == "activate") {
    // What a click on a window's taskbar button does.
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    return SetForegroundWindow(w) ? 0 : 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "close") {
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    return PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "press") {
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    return PostMessageW(w, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "monitor") {
    return show_monitor(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10))));
  }
  if (argc >= 3 && std::string(argv[1]) == "swap") {
    // Saved for the user, so that programs started afterwards see it too.
    return SystemParametersInfoW(SPI_SETMOUSEBUTTONSWAP, std::atoi(argv[2]) != 0, nullptr,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ? 0 : 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "clipboard") return set_clipboard(argv[2]);
  if (argc >= 5 && std::string(argv[1]) == "place") {
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    return SetWindowPos(w, nullptr, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
  }
  if (argc >= 4 && std::string(argv[1]) == "tell") {
    // What Windows sends every top-level window after a display or taskbar
    // change, and a window registered for the session's notifications when
    // the session is locked and unlocked (Wine has no lock of its own).
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    const std::string what = argv[3];
    constexpr UINT kSessionChange = 0x02B1;  // WM_WTSSESSION_CHANGE
    constexpr WPARAM kLock = 0x7, kUnlock = 0x8;  // WTS_SESSION_LOCK, WTS_SESSION_UNLOCK
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    DWORD_PTR result = 0;
    LRESULT sent = 0;
    if (what == "display") {
      sent = SendMessageTimeoutW(w, WM_DISPLAYCHANGE, 32,
                                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                                 SMTO_ABORTIFHUNG, 10000, &result);
    } else if (what == "workarea") {
      sent = SendMessageTimeoutW(w, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0, SMTO_ABORTIFHUNG, 10000, &result);
    } else if (what == "lock" || what == "unlock") {
      sent = SendMessageTimeoutW(w, kSessionChange, what == "lock" ? kLock : kUnlock, session, SMTO_ABORTIFHUNG,
                                 10000, &result);
    }
    return sent ? 0 : 1;
  }

  if (argc >= 4 && std::string(argv[1]) == "show") {
    // The window minimised or restored as its title bar's buttons do, without activating it.
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    const std::string how = argv[3];
    ShowWindow(w, how == "minimise" ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "at") {
    // The top-level window a press at the screen point would go to.
    HWND w = WindowFromPoint(POINT{std::atoi(argv[2]), std::atoi(argv[3])});
    std::printf("%s\n", w ? quoted(class_of(GetAncestor(w, GA_ROOT))).c_str() : "null");
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "iconic") {
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    std::printf("%d\n", IsIconic(w) ? 1 : 0);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "xwindow") {
    // The X window Wine's X11 driver made for a top-level window (a property it keeps on it).
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(GetPropW(w, L"__wine_x11_whole_window"))));
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "document") {
    HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10)));
    return document_stand_in(w);
  }
  if (argc >= 3 && std::string(argv[1]) == "front") {
    return front(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
  }
  if (argc >= 3 && std::string(argv[1]) == "watch") {
    const auto seconds = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    if (argc >= 8 && std::string(argv[3]) == "cover") {
      const int x = std::atoi(argv[4]), y = std::atoi(argv[5]);
      const RECT r{x, y, x + std::atoi(argv[6]), y + std::atoi(argv[7])};
      return watch(seconds, &r);
    }
    if (argc >= 5 && std::string(argv[3]) == "endsession") g_presses_before_the_end = std::atoi(argv[4]);
    return watch(seconds, nullptr);
  }
  std::fprintf(stderr, "usage: window_probe top | children <hwnd> | close <hwnd> | press <hwnd> | monitor <hwnd> | swap 0|1 | "
                       "clipboard <text> | place <hwnd> <x> <y> | tell <hwnd> display|workarea|lock|unlock | "
                       "watch <seconds> [cover <x> <y> <w> <h> | endsession <presses>] | front <seconds> | xwindow <hwnd> | activate <hwnd> | "
                       "show <hwnd> minimise|restore | iconic <hwnd> | at <x> <y> | document <hwnd>\n");
  return 2;
}
