// The VCL unit of the same name: the progress bar and the browser pane
// (ui/vcl.h tells why the names are kept).
#pragma once

#include "ui/browser_pane.h"
#include "ui/progress_bar.h"
