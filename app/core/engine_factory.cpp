#include "app/core/engine_factory.h"

#include "app/core/supervised_engine.h"

std::unique_ptr<IEngine> CreateConversionEngine() { return std::make_unique<CSupervisedEngine>(); }
