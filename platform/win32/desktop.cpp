#include "platform/win32/desktop.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/modal_boxes.h"
#include "platform/win32/peer_factory.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_fit.h"
#include "platform/win32/window_class.h"

namespace rediv::platform::win32 {

namespace {

constexpr wchar_t kAppClass[] = L"RedivBotApplication";

struct Popup {
  HWND owner;
  HWND found = nullptr;
};

BOOL CALLBACK find_popup(HWND w, LPARAM lp) {
  auto* p = reinterpret_cast<Popup*>(lp);
  if (w != p->owner && GetWindow(w, GW_OWNER) == p->owner && IsWindowVisible(w) && IsWindowEnabled(w)) {
    p->found = w;
    return FALSE;
  }
  return TRUE;
}

// Before any form shows, the box the application window owns: the popup it
// last activated, else a shown one it owns (Wine does not always keep the
// former); else the window itself.
HWND box_of(HWND owner) {
  HWND last = GetLastActivePopup(owner);
  if (last && last != owner) return last;
  Popup p{owner};
  EnumThreadWindows(GetCurrentThreadId(), find_popup, reinterpret_cast<LPARAM>(&p));
  return p.found ? p.found : owner;
}

}  // namespace

std::unique_ptr<Win32Backend> Win32Backend::create() {
  std::unique_ptr<Win32Backend> backend(new Win32Backend());
  if (!backend->init()) return nullptr;
  return backend;
}

bool Win32Backend::init() {
  instance_ = GetModuleHandleW(nullptr);
  if (FAILED(OleInitialize(nullptr))) {
    report_fatal("OLE could not be initialised; the browser pane cannot be created.");
    return false;
  }
  ole_ready_ = true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);

  if (!register_window_class(instance_, kAppClass, app_proc, nullptr, LoadIconW(instance_, L"MAINICON"))) {
    report_fatal("The application window class could not be registered.");
    return false;
  }
  // Like a classic application window: it never shows anything (zero size),
  // but it owns the program's windows and its taskbar button.
  app_window_ = CreateWindowExW(0, kAppClass, L"", WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU |
                                WS_MINIMIZEBOX, GetSystemMetrics(SM_CXSCREEN) / 2,
                                GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance_, this);
  if (!app_window_) {
    report_fatal("The application window could not be created.");
    return false;
  }
  if (!register_peer_classes(instance_)) {
    report_fatal("The program's window classes could not be registered.");
    return false;
  }
  pointer_ = std::make_unique<PointerInput>([this](std::function<void()> task) { post(std::move(task)); },
                                            app_window_);
  session_ = std::make_unique<SessionWatch>(app_window_);
  watch_for_end();
  return true;
}

bool Win32Backend::when_pointer_moves(std::function<void()> moved) {
  if (!motion_) motion_ = std::make_unique<PointerMotion>(instance_);
  return motion_->watch(std::move(moved));
}

Win32Backend::~Win32Backend() {
  stop_watching_for_end();
  keep_awake(false);
  motion_.reset();
  pointer_.reset();
  session_.reset();
  for (auto& [id, tick] : timers_) KillTimer(app_window_, id);
  timers_.clear();
  if (app_window_) DestroyWindow(app_window_);
  if (ole_ready_) OleUninitialize();
}

LRESULT CALLBACK Win32Backend::app_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // CreateWindowExW sends messages before it returns, so the handle is stored here already;
  // on_app_message passes it to DefWindowProcW. Messages that come before WM_NCCREATE find no
  // backend and get default handling.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<Win32Backend*>(cs->lpCreateParams)->app_window_ = w;
  }
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!self) return DefWindowProcW(w, msg, wp, lp);
  return self->on_app_message(msg, wp, lp);
}

LRESULT Win32Backend::on_app_message(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kRunTasks:
      run_next_task();
      return 0;
    case WM_TIMER:
      if (wp == PointerInput::kWaitTimer) {
        if (pointer_) pointer_->on_timer();
      } else {
        run_timer(wp);
      }
      return 0;
    case WM_ACTIVATEAPP:
      // Any window of the program came to the front: the button has done its work.
      if (wp) stop_flashing();
      return 0;
    case WM_WTSSESSION_CHANGE:
      if (session_) session_->on_session_change(wp);
      return 0;
    case WM_ACTIVATE:
      // The taskbar button activates this window; hand that on to the form
      // (or the box in front of it) the user last worked in, or before any
      // form shows, to the box this window owns (the welcome notice).
      if (LOWORD(wp) != WA_INACTIVE) {
        HWND form = last_active_form_ && IsWindowVisible(last_active_form_) ? last_active_form_ : nullptr;
        HWND target = form ? GetLastActivePopup(form) : box_of(app_window_);
        if (target && target != app_window_ && IsWindowEnabled(target)) SetActiveWindow(target);
      }
      return 0;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case kConsoleClosing:
      return on_end_message(msg, wp);
    case WM_CLOSE:
      // Closing the taskbar button closes the main window.
      if (!forms_.empty()) PostMessageW(forms_.front(), WM_CLOSE, 0, 0);
      return 0;
    default:
      return DefWindowProcW(app_window_, msg, wp, lp);
  }
}

void Win32Backend::set_title(const std::string& title) {
  title_ = title;
  SetWindowTextW(app_window_, to_wide(title).c_str());
}

void Win32Backend::form_created(HWND form) { forms_.push_back(form); }

void Win32Backend::form_destroyed(HWND form) {
  std::erase(forms_, form);
  // Windows may reuse a handle value, so a destroyed form must not stay recorded as the last
  // active one.
  if (last_active_form_ == form) last_active_form_ = nullptr;
}

void Win32Backend::form_activated(HWND form) { last_active_form_ = form; }

void Win32Backend::form_shown() {
  // Only the first form shown brings up the application window; SW_SHOWNA does so without taking
  // activation from that form.
  if (app_window_shown_) return;
  app_window_shown_ = true;
  ShowWindow(app_window_, SW_SHOWNA);
}

// The taskbar button is the application window's: every other window of the
// program is owned by it and has none. The welcome notice comes before any
// form shows, so the button is put up for it.
void Win32Backend::box_waits() {
  form_shown();
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  if (process == GetCurrentProcessId()) return;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = app_window_;
  flash.dwFlags = FLASHW_ALL | FLASHW_TIMER;  // stopped when the program comes to the front
  FlashWindowEx(&flash);
  flashing_ = true;
}

// Windows has no notification for a program of this kind to send without a
// shortcut of its own registered: the flash is the request.
void Win32Backend::request_attention(const std::string&, const std::string&) { box_waits(); }

void Win32Backend::stop_flashing() {
  if (!flashing_) return;
  flashing_ = false;
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = app_window_;
  flash.dwFlags = FLASHW_STOP;
  FlashWindowEx(&flash);
}

bool Win32Backend::is_own_form(HWND w) const {
  return std::find(forms_.begin(), forms_.end(), w) != forms_.end();
}

// Prefers the form last worked in, then the oldest visible one. The application window is the
// fallback when no form is visible, for instance before the first is shown.
HWND Win32Backend::box_owner() const {
  if (last_active_form_ && IsWindowVisible(last_active_form_)) return last_active_form_;
  for (HWND f : forms_) {
    if (IsWindowVisible(f)) return f;
  }
  return app_window_;
}

std::string Win32Backend::caption_for_fatal() const {
  // Until set_title gives a title, the program's file name serves: C:\Tools\demo.exe becomes demo.
  // If the path cannot be read, the caption is empty.
  if (!title_.empty()) return title_;
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = path;
  if (auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
  if (auto dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
  return to_utf8(name);
}

void Win32Backend::show_notice(const std::string& caption, const std::string& text) {
  HWND owner = box_owner();
  // Lives until the box returns, so the modal state spans the whole time it is open.
  ModalScope scope;
  run_notice_box(*this, scope, owner, caption, text);
}

void Win32Backend::show_error(const std::string& caption, const std::string& text) {
  HWND owner = box_owner();
  ModalScope scope(owner);
  // Topmost, as every box: one opened behind another program would hold
  // every turn unseen.
  box_waits();
  MessageBoxW(owner, to_wide(text).c_str(), to_wide(caption).c_str(),
              MB_OK | MB_ICONSTOP | MB_TOPMOST | MB_SETFOREGROUND);
}

void Win32Backend::show_modeless_notice(const std::string& caption, const std::string& text) {
  // At most one modeless notice is tracked, so the previous one goes first.
  close_modeless_notice();
  modeless_notice_ = open_modeless_notice(*this, box_owner(), caption, text);
}

void Win32Backend::close_modeless_notice() {
  if (modeless_notice_ && IsWindow(modeless_notice_)) DestroyWindow(modeless_notice_);
  modeless_notice_ = nullptr;
}

void Win32Backend::modeless_notice_gone(HWND box) {
  // Compares handles, so word of an older box does not clear the record of a newer one.
  if (modeless_notice_ == box) modeless_notice_ = nullptr;
}

void Win32Backend::window_cut_off(const Rect& outer, const Rect& work) {
  if (told_cut_off_) return;
  // Set before posting, so further calls made before the task runs queue no second notice.
  told_cut_off_ = true;
  // Opens the box from the message loop instead of inside the caller's work; both rectangles are
  // copied, since the task outlives this call.
  post([this, outer, work] {
    show_notice(title_, cut_off_text(outer.width, outer.height, work.width, work.height));
  });
}

Point Win32Backend::cursor_pos() { return pointer_->position(); }

void Win32Backend::set_cursor_pos(Point p) { pointer_->move(p); }

// Windows' scaling of the window may read a point back a point off (scaling.h).
bool Win32Backend::stands_where_put(Point read, Point put) { return stands_at(put, read, slack_at(put)); }

ClickSent Win32Backend::click_at(Point screen, int clicks) {
  if (input_mode_ == InputMode::InPane) return pointer_->click_in_pane(screen, clicks);
  return pointer_->click(screen, clicks);
}

bool Win32Backend::set_input_mode(InputMode mode) {
  if (mode == InputMode::InPane && !pointer_->start_pane_input()) return false;
  input_mode_ = mode;
  return true;
}

bool Win32Backend::open_in_desktop_browser(const std::string& address) {
  HWND owner = forms_.empty() ? app_window_ : forms_.front();
  HINSTANCE r = ShellExecuteW(owner, L"Open", to_wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW returns a value above 32 on success and an error code otherwise; it is not a
  // real instance handle.
  return reinterpret_cast<INT_PTR>(r) > 32;
}

void Win32Backend::report_fatal(const std::string& message) {
  // Has no owner, so it works before any window exists; MB_TASKMODAL then disables the thread's
  // top-level windows while the box is open.
  MessageBoxW(nullptr, to_wide(message).c_str(), to_wide(caption_for_fatal()).c_str(),
              MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

std::unique_ptr<FormPeer> Win32Backend::create_form(const ControlSpec& desc, PeerEvents* events) {
  return make_form(*this, desc, events);
}

std::unique_ptr<BrowserPeer> Win32Backend::create_browser(const ControlSpec& desc, Peer* parent,
                                                          PeerEvents* events) {
  return make_browser(*this, desc, parent, events);
}

std::unique_ptr<Peer> Win32Backend::create_control(const ControlSpec& desc, Peer* parent, PeerEvents* events) {
  return make_control(*this, desc, parent, events);
}

}  // namespace rediv::platform::win32
