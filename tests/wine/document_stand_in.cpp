// A stand-in for Internet Explorer's document window, for the Wine tests of
// clicks inside the program: Wine's WebBrowser control has no HTML engine
// and makes no "Internet Explorer_Server" window, the only window whose
// clicks the program counts. Loaded into the program by a message hook on
// its UI thread (window_probe document <hwnd>), it makes one there, over
// the whole of the control, on that thread as the
// engine's own is (inside the control's "Shell DocObject View" where there
// is one). It takes the messages as any window does, and pins this
// library so the window's procedure stays after the hook is gone.
#include <windows.h>

namespace {

HWND made = nullptr;

LRESULT CALLBACK document_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ERASEBKGND) return 1;  // the control's own drawing shows through, as before
  return DefWindowProcW(w, m, wp, lp);
}

BOOL CALLBACK find_embedding(HWND w, LPARAM out) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  if (lstrcmpW(name, L"Shell Embedding") != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = w;
  return FALSE;
}

BOOL CALLBACK find_in_top(HWND top, LPARAM out) {
  EnumChildWindows(top, find_embedding, out);
  return *reinterpret_cast<HWND*>(out) == nullptr;
}

void make_document_window() {
  HWND embedding = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_in_top, reinterpret_cast<LPARAM>(&embedding));
  if (!embedding) return;
  // Internet Explorer's own lies inside the control's document view, where
  // there is one (Wine's control makes it once it has navigated).
  HWND view = FindWindowExW(embedding, nullptr, L"Shell DocObject View", nullptr);
  HWND parent = view ? view : embedding;
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&document_proc), &self);
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = document_proc;
  wc.hInstance = self;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"Internet Explorer_Server";
  RegisterClassW(&wc);
  RECT r{};
  GetClientRect(parent, &r);
  made = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent, nullptr,
                         self, nullptr);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK document_stand_in_hook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && !made) make_document_window();
  return CallNextHookEx(nullptr, code, wp, lp);
}
