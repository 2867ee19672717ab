#include "app.h"

// Entry point and application factory; kept apart from Application so that
// the tests can link the window without a second main().
wxIMPLEMENT_APP(Application);
