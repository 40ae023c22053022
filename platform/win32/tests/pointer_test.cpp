// The program's pointer input on a real Windows message queue (Wine's): which
// clicks count as landed, that the user's own clicks answer none of the
// program's, and a move that does not get there. A Windows program of its
// own, run under Wine (test_native_programs.py), which makes the user's
// clicks through X for it when asked on standard output; prints each failed
// check and exits non-zero on any.
#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windowsx.h>

#include "native_check.h"
#include "platform/win32/pointer.h"

using rediv::platform::ClickSent;
using rediv::platform::InputReceipt;
using rediv::platform::Point;
using rediv::platform::win32::PointerInput;

namespace {

std::vector<std::function<void()>> tasks;
PointerInput* input = nullptr;

// The left-button mouse messages the stand-in windows were handed.
struct Handed {
  HWND window;
  UINT message;
  WPARAM wp;
  LPARAM lp;
  bool operator==(const Handed&) const = default;
};
std::vector<Handed> handed;

LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == PointerInput::kWaitTimer && input) {
    input->on_timer();
    return 0;
  }
  if (msg >= WM_MOUSEMOVE && msg <= WM_LBUTTONDBLCLK) handed.push_back({w, msg, wp, lp});
  return DefWindowProcW(w, msg, wp, lp);
}

HWND make_window(const RECT& r, bool topmost) {
  return CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"PointerInputTest", L"", WS_POPUP | WS_VISIBLE, r.left,
                         r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

// Runs the thread's messages and the posted tasks until done holds or ms pass.
void pump(unsigned ms, const std::function<bool()>& done) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (!done() && GetTickCount64() < until) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& t : now) t();
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// What became of the clicks sent since `from`.
std::optional<InputReceipt> receipt_from(uint32_t from, unsigned ms) {
  std::optional<InputReceipt> r;
  input->when_received(from, [&r](const InputReceipt& got) { r = got; });
  pump(ms, [&r] { return r.has_value(); });
  return r;
}

bool same(const std::optional<InputReceipt>& r, InputReceipt want) { return r && *r == want; }

// Another program swallowing the program's moves, or its presses and
// releases, as one of higher integrity or a game's anti-cheat hook would: a
// low-level hook on a thread of its own. The user's own input goes through.
std::atomic<bool> block_moves{false};
std::atomic<bool> block_injected_buttons{false};

LRESULT CALLBACK blocking_hook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    if (wp == WM_MOUSEMOVE && block_moves) return 1;
    const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
    const bool button = wp != WM_MOUSEMOVE && wp != WM_MOUSEWHEEL && wp != WM_MOUSEHWHEEL;
    if (button && block_injected_buttons && (info->flags & LLMHF_INJECTED)) return 1;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// The user clicks at a point, through X (the harness, asked on standard
// output, answers with a file): real input, not injected. The thread's
// messages keep being handled meanwhile.
std::string answers;  // the harness's directory for its answers, as Windows names it
int user_clicks = 0;

bool user_clicks_at(Point p) {
  const std::wstring answer = std::wstring(answers.begin(), answers.end()) + L"\\clicked-" +
                              std::to_wstring(++user_clicks);
  std::printf("user-click %d %d %d\n", p.x, p.y, user_clicks);
  std::fflush(stdout);
  pump(30000, [&answer] { return GetFileAttributesW(answer.c_str()) != INVALID_FILE_ATTRIBUTES; });
  return GetFileAttributesW(answer.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI hook_thread(void* ready) {
  HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, blocking_hook, GetModuleHandleW(nullptr), 0);
  SetEvent(static_cast<HANDLE>(ready));
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  if (hook) UnhookWindowsHookEx(hook);
  return hook ? 0 : 1;
}

}  // namespace

// Argument: the harness's directory for its answers, as Windows names it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: pointer_test ANSWERS_DIRECTORY\n");
    return 2;
  }
  answers = argv[1];
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PointerInputTest";
  wc.style = CS_DBLCLKS;
  RegisterClassW(&wc);
  WNDCLASSW plain = wc;  // a window that takes no double clicks
  plain.style = 0;
  plain.lpszClassName = L"PointerInputPlain";
  RegisterClassW(&plain);
  HWND timer_window = CreateWindowExW(0, L"PointerInputTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      wc.hInstance, nullptr);
  // The pane stands in as a child of a top-level window, as the browser's is.
  HWND form = make_window({100, 100, 600, 500}, false);
  HWND pane = CreateWindowExW(0, L"PointerInputTest", L"", WS_CHILD | WS_VISIBLE, 50, 50, 400, 300, form, nullptr,
                              wc.hInstance, nullptr);
  HWND inner = CreateWindowExW(0, L"PointerInputPlain", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 200, pane,
                               nullptr, wc.hInstance, nullptr);
  // A window of the same program over part of the pane, as the notice would be.
  HWND notice = make_window({400, 350, 500, 420}, true);
  CHECK(form && pane && inner && notice);
  pump(300, [] { return false; });

  PointerInput pointer([](std::function<void()> t) { tasks.push_back(std::move(t)); }, timer_window);
  input = &pointer;
  pointer.set_target(pane);

  // A click and a double click on the pane, one inside a window within it.
  uint32_t from = pointer.sent() + 1;
  CHECK(pointer.click({300, 400}, 1) == ClickSent::Whole);
  CHECK(pointer.click({170, 170}, 2) == ClickSent::Whole);
  CHECK(same(receipt_from(from, 3000), {2, 0}));

  // The notice takes a click aimed at the pane: it did not land; the next did.
  from = pointer.sent() + 1;
  CHECK(pointer.click({450, 380}, 2) == ClickSent::Whole);
  CHECK(pointer.click({300, 300}, 1) == ClickSent::Whole);
  CHECK(same(receipt_from(from, 3000), {1, 1}));

  // A click on the side panel: the form's own client area, beside the pane.
  from = pointer.sent() + 1;
  CHECK(pointer.click({580, 480}, 1) == ClickSent::Whole);
  CHECK(same(receipt_from(from, 3000), {0, 1}));

  // A click no window of the program takes: missed once the wait runs out.
  from = pointer.sent() + 1;
  const ULONGLONG before = GetTickCount64();
  CHECK(pointer.click({900, 700}, 1) == ClickSent::Whole);
  CHECK(same(receipt_from(from, rediv::platform::kLongestInputWaitMs + 3000), {0, 1}));
  CHECK(GetTickCount64() - before >= rediv::platform::kLongestInputWaitMs - 200);

  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD hook_thread_id = 0;
  HANDLE thread = CreateThread(nullptr, 0, hook_thread, ready, 0, &hook_thread_id);
  WaitForSingleObject(ready, 5000);

  // The user's own clicks, at the very point, before the program's click and
  // while it waits, answer nothing: the program's press and release were
  // swallowed, so its click missed once the wait ran out.
  block_injected_buttons = true;
  from = pointer.sent() + 1;
  CHECK(user_clicks_at({300, 300}));
  CHECK(pointer.click({300, 300}, 1) == ClickSent::Whole);
  {
    std::optional<InputReceipt> r;
    const ULONGLONG asked = GetTickCount64();
    pointer.when_received(from, [&r](const InputReceipt& got) { r = got; });
    CHECK(user_clicks_at({300, 300}));
    pump(rediv::platform::kLongestInputWaitMs + 3000, [&r] { return r.has_value(); });
    CHECK(same(r, {0, 1}));
    CHECK(GetTickCount64() - asked >= rediv::platform::kLongestInputWaitMs - 200);
  }
  block_injected_buttons = false;
  // And a click of the program's after them lands as ever.
  from = pointer.sent() + 1;
  CHECK(user_clicks_at({300, 300}));
  CHECK(pointer.click({300, 300}, 1) == ClickSent::Whole);
  CHECK(same(receipt_from(from, 3000), {1, 0}));

  // A pointer kept from the point: nothing is pressed, and nothing is sent.
  // Windows, and Wine, let an event past a low-level hook that has not
  // answered in time: on a busy machine the move may get through, and then
  // the click was rightly made, so the case is made again.
  block_moves = true;
  ClickSent kept = ClickSent::Whole;
  bool nothing_sent = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SetCursorPos(120, 120);
    const uint32_t sent = pointer.sent();
    kept = pointer.click({300, 300}, 1);
    nothing_sent = pointer.sent() == sent;
    POINT at{};
    GetCursorPos(&at);
    if (kept == ClickSent::PointerOffTarget || at.x != 300 || at.y != 300) break;
    std::printf("the move got past the blocking hook (it answered late); once more\n");
    receipt_from(sent + 1, 3000);
  }
  CHECK(kept == ClickSent::PointerOffTarget);
  CHECK(nothing_sent);
  block_moves = false;
  PostThreadMessageW(hook_thread_id, WM_QUIT, 0, 0);
  WaitForSingleObject(thread, 5000);
  from = pointer.sent() + 1;
  CHECK(pointer.click({300, 300}, 1) == ClickSent::Whole);
  CHECK(same(receipt_from(from, 3000), {1, 0}));

  // Clicks inside the program before a document exists: the control's own
  // windows are all there is under the point, and they are no page. Nothing
  // is posted, and nothing is counted.
  CHECK(pointer.start_pane_input());
  SetCursorPos(900, 700);
  pump(300, [] { return false; });
  for (Point aim : {Point{300, 300}, Point{170, 170}, Point{450, 380}}) {
    handed.clear();
    const uint32_t before_document = pointer.sent();
    CHECK(pointer.click_in_pane(aim, 1) == ClickSent::Refused);
    pump(200, [] { return false; });
    CHECK(pointer.sent() == before_document);
    CHECK(handed.empty());
  }

  // The engine's document window, as Internet Explorer makes it once a page
  // is loaded: over the whole pane, a windowed control of the page inside it.
  WNDCLASSW server = wc;
  server.lpszClassName = rediv::platform::win32::kDocumentWindowClass;
  RegisterClassW(&server);
  HWND document = CreateWindowExW(0, server.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, pane, nullptr,
                                  wc.hInstance, nullptr);
  CHECK(document != nullptr);
  SetParent(inner, document);
  SetWindowPos(inner, nullptr, 250, 10, 100, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  pump(300, [] { return false; });

  // Clicks inside the program: messages posted to the document window under
  // the point, in a real click's order, with its key state and without the
  // mark; the notice over the point takes nothing, and the pointer stays.
  const auto lp = [](int x, int y) { return static_cast<LPARAM>(MAKELPARAM(x, y)); };
  struct PaneCase {
    const char* what;
    Point aim;
    int clicks;
    bool double_clicks;  // the document window's class takes them (CS_DBLCLKS)
    std::vector<Handed> messages;
  };
  const PaneCase pane_cases[] = {
      {"a click in the document window", {300, 300}, 1, true,
       {{document, WM_MOUSEMOVE, 0, lp(150, 150)}, {document, WM_LBUTTONDOWN, MK_LBUTTON, lp(150, 150)},
        {document, WM_LBUTTONUP, 0, lp(150, 150)}}},
      {"a double click under the notice", {450, 380}, 2, true,
       {{document, WM_MOUSEMOVE, 0, lp(300, 230)}, {document, WM_LBUTTONDOWN, MK_LBUTTON, lp(300, 230)},
        {document, WM_LBUTTONUP, 0, lp(300, 230)}, {document, WM_LBUTTONDBLCLK, MK_LBUTTON, lp(300, 230)},
        {document, WM_LBUTTONUP, 0, lp(300, 230)}}},
      {"a double click in a document window without double clicks", {170, 170}, 2, false,
       {{document, WM_MOUSEMOVE, 0, lp(20, 20)}, {document, WM_LBUTTONDOWN, MK_LBUTTON, lp(20, 20)},
        {document, WM_LBUTTONUP, 0, lp(20, 20)}, {document, WM_LBUTTONDOWN, MK_LBUTTON, lp(20, 20)},
        {document, WM_LBUTTONUP, 0, lp(20, 20)}}},
  };
  for (const PaneCase& c : pane_cases) {
    handed.clear();
    from = pointer.sent() + 1;
    SetClassLongPtrW(document, GCL_STYLE, c.double_clicks ? CS_DBLCLKS : 0);
    CHECK(pointer.click_in_pane(c.aim, c.clicks) == ClickSent::Whole);
    if (!same(receipt_from(from, 3000), {1, 0})) std::printf("case: %s\n", c.what);
    CHECK(handed == c.messages);
    if (handed != c.messages) {
      std::printf("case: %s; handed:\n", c.what);
      for (const Handed& h : handed) {
        std::printf("  %p %04x %08lx (%d, %d)\n", static_cast<void*>(h.window), h.message,
                    static_cast<unsigned long>(h.wp), GET_X_LPARAM(h.lp), GET_Y_LPARAM(h.lp));
      }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    CHECK(cursor.x == 900 && cursor.y == 700);
  }
  SetClassLongPtrW(document, GCL_STYLE, CS_DBLCLKS);

  // Off the pane, and on a window of the page's inside the document
  // window (not the page's document): nothing posted.
  for (Point aim : {Point{580, 480}, Point{420, 180}}) {
    handed.clear();
    const uint32_t before_off = pointer.sent();
    CHECK(pointer.click_in_pane(aim, 1) == ClickSent::Refused);
    pump(200, [] { return false; });
    CHECK(pointer.sent() == before_off);
    CHECK(handed.empty());
  }

  // The window moved between the post and the take: it was handed the click
  // elsewhere than aimed, so it missed; the user's own click at the point
  // meanwhile answers nothing.
  from = pointer.sent() + 1;
  CHECK(pointer.click_in_pane({300, 300}, 1) == ClickSent::Whole);
  SetWindowPos(form, nullptr, 130, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CHECK(same(receipt_from(from, 3000), {0, 1}));
  SetWindowPos(form, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump(200, [] { return false; });
  from = pointer.sent() + 1;
  CHECK(pointer.click_in_pane({300, 300}, 1) == ClickSent::Whole);
  CHECK(user_clicks_at({300, 300}));
  CHECK(same(receipt_from(from, 3000), {1, 0}));

  // A minimised form: its windows keep their places inside it, the form
  // off every monitor (at -32000, -32000, as Windows puts it); messages
  // posted there are handed as ever.
  ShowWindow(form, SW_SHOWMINNOACTIVE);
  pump(300, [] { return false; });
  POINT inside{150, 150};
  ClientToScreen(pane, &inside);
  RECT iconic{};
  GetWindowRect(form, &iconic);
  std::printf("minimised: the form at (%ld, %ld) %ld x %ld, the pane's point (150, 150) at (%ld, %ld)\n",
              iconic.left, iconic.top, iconic.right - iconic.left, iconic.bottom - iconic.top, inside.x, inside.y);
  handed.clear();
  from = pointer.sent() + 1;
  CHECK(IsIconic(form));
  CHECK(pointer.click_in_pane({inside.x, inside.y}, 1) == ClickSent::Whole);
  const auto minimised = receipt_from(from, 3000);
  std::printf("minimised: landed %d, missed %d, messages handed %zu\n", minimised ? minimised->landed : -1,
              minimised ? minimised->missed : -1, handed.size());
  CHECK(same(minimised, {1, 0}));
  CHECK(handed.size() == 3);
  ShowWindow(form, SW_RESTORE);

  input = nullptr;
  return native_check::report();
}
