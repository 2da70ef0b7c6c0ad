// The framework on its own as a saver: the application base class without the scene, so the
// framework's loading screen, its plain frame under the clock and its recovery from a lost
// device are seen end to end as the framework draws them.
#include "SaverApp.h"

SaverApp g_frameworkApp;
