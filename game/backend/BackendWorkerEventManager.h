#pragma once
// The channels of the backend request services.
//
// OnNeedGetQuery / OnNeedPostQuery ask BackendWorker for a query;
// OnBackendAnswerLoadGame is raised (with an empty text) by BackendRequests and
// BackendWorker when they start, and sets off the configuration refresh.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.h"

// A handler of one string: the answer's body, or the error text.
using BackendQueryAnswer = std::function<void(const std::string&)>;
// Form fields or query parameters, sent in this order.
using BackendParams = std::vector<std::pair<std::string, std::string>>;

class BackendWorkerEventManager {
 public:
  BackendWorkerEventManager() = delete;

  // (url without scheme, queryParamsAsDictionary, queryParamsAsString, callback, errorCallback)
  using NeedBackendQuery = engine::Channel<const std::string&, const BackendParams&, const std::string&,
                                           const BackendQueryAnswer&, const BackendQueryAnswer&>;

  static inline NeedBackendQuery OnNeedGetQuery;
  static inline NeedBackendQuery OnNeedPostQuery;
  // (dataAsJson)
  static inline engine::Channel<const std::string&> OnBackendAnswerLoadGame;
};
