#pragma once
// HTTP(S) requests through the resource folder's netfetch, so this process never loads the
// network libraries. Each call blocks its thread (running a nested event loop) until the request
// ends or its time is up: call it off the UI thread.

#include <QByteArray>
#include <QUrl>

#include <optional>

namespace NetFetch {

// Whether the server at url answers an HTTP request (any status) within timeoutMs.
bool answers(const QUrl& url, int timeoutMs);
// The body at url when it arrives whole, without error, within timeoutMs and at most maxBytes
// long; none otherwise (and for anything but an http or https URL).
std::optional<QByteArray> get(const QUrl& url, int timeoutMs, qint64 maxBytes);

} // namespace NetFetch
