/*
 * Adds four component types to the engine's type registry, so it must run before anything looks
 * one of them up there.
 */
#include "game/backend/register.h"

#include "engine/object/type_info.h"
#include "game/backend/BackendRequests.h"
#include "game/backend/BackendWorker.h"
#include "game/backend/PushTokenController.h"
#include "game/data/CurDeviceWorker.h"

void RegisterBackendAndStorageTypes() {
  engine::TypeRegistry::Add<CurDeviceWorker>();
  engine::TypeRegistry::Add<BackendRequests>();
  engine::TypeRegistry::Add<BackendWorker>();
  engine::TypeRegistry::Add<PushTokenController>();
}
