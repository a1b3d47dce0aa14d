#include "app_state.h"

CAppState theApp;
