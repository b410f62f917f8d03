#pragma once

#include <QByteArray>
#include <QtGlobal>

class QNetworkReply;

// The largest answers the outside services may send and the longest a request may take; a reply past its
// cap or its deadline is aborted and ends as a failed request (as a time-out does), so that a server that
// keeps sending, or sends a byte now and then, can neither fill the memory nor hold the page.
namespace ReplyLimit {
constexpr qint64 kQuoteBytes = qint64(4) << 20;        // all quotes of one request
constexpr qint64 kListingPageBytes = qint64(1) << 20;  // one page of 100 listing entries
constexpr qint64 kLofBytes = qint64(256) << 10;        // one answer of the fund-data service

constexpr int kQuoteDeadlineMs = 30000;
constexpr int kListingDeadlineMs = 30000;
constexpr int kLofDeadlineMs = 10000;

// Reads the reply's body as it arrives, so that Qt holds no more of it than a small buffer, and aborts the
// reply once its announced length or the bytes received pass maxBytes, or deadlineMs have passed since now.
void apply(QNetworkReply *reply, qint64 maxBytes, int deadlineMs);

// The body of a reply that apply() was called on, once it has finished; the reply's own bytes otherwise.
QByteArray body(QNetworkReply *reply);
} // namespace ReplyLimit
