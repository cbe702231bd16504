#pragma once
// Registers the component types of device storage and the backend front
// (CurDeviceWorker, BackendRequests, BackendWorker, PushTokenController) by name.
void RegisterBackendAndStorageTypes();
