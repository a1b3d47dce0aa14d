// Opening a PDF the way every part of the application does: without a
// password first, then with the record's password as owner password, then as
// user password, each retry only after the engine asked for a password.
#pragma once

#include "app/core/job_engine.h"

#include <string>

// A session handle, or the engine's result code of the last attempt.
int OpenWithPasswordRetries(IEngine& engine, const std::string& path, const std::string& password);

// The page count of path opened with the retries, or the engine's result
// code when it did not open (PCERR_PASSWORD when no password fitted).
int CountPages(IEngine& engine, const std::string& path, const std::string& password);
