/* Preloaded into a program, makes its X server look as if it had no XInput
 * extension: XQueryExtension answers "XInputExtension" with False, every
 * other name as libX11 does. For the tests of what a program does on such a
 * server, which Xvfb cannot be made into (it will not run without XInput). */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <string.h>

Bool XQueryExtension(Display* display, _Xconst char* name, int* major_opcode, int* first_event, int* first_error) {
  static Bool (*real)(Display*, _Xconst char*, int*, int*, int*);
  if (strcmp(name, "XInputExtension") == 0) return False;
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XQueryExtension");
  return real(display, name, major_opcode, first_event, first_error);
}
