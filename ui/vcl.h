// Everything a form unit needs from the widget layer.
//
// The program was first laid out as a C++Builder form application, and its
// code keeps the names of that design: VCL is C++Builder's Visual Component
// Library, and this folder is the small part of it the program uses, written
// anew over platform/backend.h (nothing of Borland's VCL is linked or
// copied). So a window is a TForm with its controls as named members, named
// by kind and ordinal (Edit1, CheckBox3, Timer5, Label10); a handler is named
// by control and event (Timer3Timer, Button1Click, FormCreate); a form's
// source is its unit (shell/Unit1.* holds TForm1, the main window, and
// Form1, its instance; shell/Unit2.* the hidden TForm2); and the headers
// carry the VCL units' names for what they hold: stdctrls (labels, edit
// boxes, check boxes, buttons, panel, memo, pictures), comctrls (progress
// bar, browser pane), sysutils (StrToInt, IntToStr), exceptions (Exception,
// EConvertError). The names stay because every test, the harnesses and the
// tables of the main window's layout name the controls so; a new control
// takes the next ordinal of its kind.
#pragma once

#include "ui/application.h"
#include "ui/combo_box.h"
#include "ui/comctrls.h"
#include "ui/exceptions.h"
#include "ui/form.h"
#include "ui/stdctrls.h"
#include "ui/sysutils.h"
#include "ui/timer.h"
