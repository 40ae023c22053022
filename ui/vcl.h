// Everything a form unit needs from the widget layer.
#pragma once

#include "ui/application.h"
#include "ui/combo_box.h"
#include "ui/comctrls.h"
#include "ui/exceptions.h"
#include "ui/form.h"
#include "ui/stdctrls.h"
#include "ui/sysutils.h"
#include "ui/timer.h"
