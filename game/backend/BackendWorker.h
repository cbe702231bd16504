#pragma once
// A channel-driven request service: answers OnNeedGetQuery and OnNeedPostQuery
// of BackendWorkerEventManager with one signed request each (no retry).
//
// The address is the scheme of the settings' backend address + "://" + url +
// queryParamsAsString (the url carries no scheme; a POST passes an empty query
// string). A POST sends
// queryParamsAsDictionary as a form, every name and value escaped, so that a
// value holding '&' or '=' cannot add or change fields. The answer's body goes
// to the callback; an HTTP error status or a network failure is logged and its
// text goes to the error callback.
#include <string>

#include "engine/net/http.h"
#include "engine/object/component.h"
#include "game/backend/BackendWorkerEventManager.h"

class BackendWorker : public engine::Behaviour {
  ENGINE_COMPONENT(BackendWorker)

 public:
  ~BackendWorker() override;

  // Subscribes the two queries, then raises OnBackendAnswerLoadGame with "".
  void Start() override;
  void OnDestroy() override;

  void WebGETQuery(const std::string& url, const BackendParams& queryParamsAsDictionary,
                   const std::string& queryParamsAsString, const BackendQueryAnswer& delegateCallback,
                   const BackendQueryAnswer& errorCallback);
  void WebPOSTQuery(const std::string& url, const BackendParams& queryParamsAsDictionary,
                    const std::string& queryParamsAsString, const BackendQueryAnswer& delegateCallback,
                    const BackendQueryAnswer& errorCallback);

 private:
  void Unsubscribe();
  static void Send(engine::HttpRequest request, BackendQueryAnswer delegateCallback, BackendQueryAnswer errorCallback);
  bool subscribed_ = false;
};
