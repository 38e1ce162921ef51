#pragma once
// The HTTP client: GET and HEAD over http and https, driven by one transfer thread on libcurl's
// multi interface, so the frame loop never waits on the network or on the disk (file bodies are
// written on that thread). Any number of requests run at once; each is followed through its
// HttpRequest handle (polled each frame or awaited from a task).
//
// TLS peer and host verification stay on; only http and https are allowed, redirects
// included, and redirects are limited per request. Bodies are never decoded.
#include "engine/http/HttpRequest.h"

#include <memory>
#include <string>

namespace Engine {

class HttpClient {
 public:
  HttpClient();
  // Aborts what is still in flight and stops the transfer thread.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpRequest Send(HttpRequestOptions options);
  HttpRequest Get(std::string url, HttpHeaders headers = {}, CancellationToken token = {});
  HttpRequest Head(std::string url, std::chrono::milliseconds timeout = {}, CancellationToken token = {});
  HttpRequest Download(std::string url, std::filesystem::path file, HttpHeaders headers = {},
                       CancellationToken token = {});

  // Requests sent and not yet done.
  int ActiveCount() const;

 private:
  class Worker;
  std::unique_ptr<Worker> _worker;
};

}  // namespace Engine
