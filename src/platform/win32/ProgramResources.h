// The resources the Windows program carries, shared by its resource
// script and the window host. Plain preprocessor definitions, so the
// resource compiler reads this file too.
#pragma once

// The program's icon group: Explorer, the taskbar and the window class.
#define AURIVO_PROGRAM_ICON_ID 1
