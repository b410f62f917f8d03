#pragma once

#include <QtGlobal>

class QNetworkReply;

// The largest answers the outside services may send; a reply past its cap is aborted and ends as a failed
// request, so a server that keeps sending can neither fill the memory nor hold the UI thread with decoding.
namespace ReplyLimit {
constexpr qint64 kQuoteBytes = qint64(4) << 20;        // all quotes of one request
constexpr qint64 kListingPageBytes = qint64(1) << 20;  // one page of 100 listing entries
constexpr qint64 kLofBytes = qint64(256) << 10;        // one answer of the fund-data service

// Aborts the reply once its announced length or the bytes received pass maxBytes.
void apply(QNetworkReply *reply, qint64 maxBytes);
} // namespace ReplyLimit
