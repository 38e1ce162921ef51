#pragma once
// Fetches bundles over HTTP for the content system (the content server's address is in each
// bundle's catalog entry).
#include "engine/content/ContentSystem.h"
#include "engine/http/HttpClient.h"

namespace Engine::Content {

// The client must outlive the content system that uses the fetcher.
BundleFetcher MakeHttpBundleFetcher(HttpClient& client);

}  // namespace Engine::Content
