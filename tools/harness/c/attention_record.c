/* Prints each request an X client makes for a window's attention, as Wine
 * does for FlashWindowEx: a _NET_WM_STATE client message that adds (1) or
 * removes (0) _NET_WM_STATE_DEMANDS_ATTENTION, sent to the root window for
 * the window manager. One line each, "attention <window> <1|0>", after a
 * first line "ready"; it runs until it is ended. */
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static Atom wm_state, demands_attention;

static uint32_t word(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

static void seen(XPointer closure, XRecordInterceptData* data) {
  (void)closure;
  /* xSendEventReq: 12 bytes of request, then the 32-byte event. */
  if (data->category == XRecordFromClient && data->data_len * 4 >= 44) {
    const unsigned char* req = data->data;
    const unsigned char* ev = req + 12;
    if (req[0] == X_SendEvent && (ev[0] & 0x7F) == ClientMessage && word(ev + 8) == wm_state &&
        word(ev + 16) == demands_attention) {
      printf("attention 0x%x %u\n", (unsigned)word(ev + 4), (unsigned)word(ev + 12));
      fflush(stdout);
    }
  }
  XRecordFreeData(data);
}

int main(void) {
  Display* control = XOpenDisplay(NULL);
  Display* record = control ? XOpenDisplay(NULL) : NULL;
  int major = 0, minor = 0;
  if (!record || !XRecordQueryVersion(control, &major, &minor)) {
    fprintf(stderr, "attention_record: no display, or no RECORD extension on it\n");
    return 1;
  }
  wm_state = XInternAtom(control, "_NET_WM_STATE", False);
  demands_attention = XInternAtom(control, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
  XSynchronize(control, True);
  XRecordClientSpec clients = XRecordAllClients;
  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = range->core_requests.last = X_SendEvent;
  XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
  if (!context) {
    fprintf(stderr, "attention_record: no RECORD context\n");
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  return XRecordEnableContext(record, context, seen, NULL) ? 0 : 1;
}
