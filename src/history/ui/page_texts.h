// How the history pages put the texts of the language in force in place:
// captions (page_widgets.h) and page captions as the report pages do
// (report_controls.h); the pages tie them in their caption tables.
#pragma once

#include "foundation/ui/page_widgets.h"
#include "foundation/ui/report_controls.h"
