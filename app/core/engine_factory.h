// The engine that the application's drivers and page counts use. Every part
// of the application that needs an engine gets it here, so the form of the
// engine (in this process or supervised in a helper) is chosen in one place.
#pragma once

#include "app/core/job_engine.h"

#include <functional>
#include <memory>

std::unique_ptr<IEngine> CreateConversionEngine();

// Makes an engine when a run needs one; tests hand in fakes.
using EngineFactory = std::function<std::unique_ptr<IEngine>()>;
