#include "app/core/engine_factory.h"

std::unique_ptr<IEngine> CreateConversionEngine() { return std::make_unique<CFlatEngine>(); }
