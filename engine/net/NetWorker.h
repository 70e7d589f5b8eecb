#pragma once
#include <cstddef>
#include <memory>

namespace zuno {

class WebRequest;

// The thread that carries the requests: on the desktop it drives libcurl
// (engine/net/NetWorker.cpp), in a browser page the browser's fetch (engine/net/web/NetWorker.cpp).
// WebRequest hands its requests over through these; nothing else uses them.
namespace networker {
void Add(std::shared_ptr<WebRequest> request);
void Wake();  // an aborted request is noticed soon
void Stop();  // ends every open request as aborted
std::size_t InFlight();
}  // namespace networker

}  // namespace zuno
