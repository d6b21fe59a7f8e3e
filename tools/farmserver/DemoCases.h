#pragma once
// Orders and folders of the demo farm that behave badly on purpose, so the client's answers to a
// farm that stays silent, refuses, answers late or sends a huge page can be tried by hand.
//
// World keys (seeded once, read on every request, so a test may set its own):
//   "demo.silentSubJobPages"   QStringList: orders whose sub-job pages (1/4) are never answered
//   "demo.refusedSubJobPages"  QStringList: orders whose sub-job pages are refused (state 2, "detail")
//   "demo.hugeSubJobPages"     QVariantMap order -> count: every page answers count sub-jobs at once
//   "demo.slowDetails"         QVariantMap order -> ms: the order detail (1/10) answers that late
//   "demo.lateFolders"         QVariantMap folder id -> ms: that folder's listing (13/1301) answers that late
//   "demo.hugeFolders"         QVariantMap folder id -> count: that folder lists count files
//   "demo.foreignRows"         QVariantMap folder id -> QVariantList of rows: that folder's listing
//                              (13/1301 or a project disk's 13/420) also holds these rows as they
//                              stand, such as entries named or placed below another folder
//   "demo.malformedFolders"    QVariantMap folder id -> text: that folder's listing (13/1301 or
//                              13/420) answers this body as it stands, with the listed state
// and the keys of other handlers' cases: "projectjobs.silentBatches" and
// "projectjobs.unreadableBatches" (ProjectJobHandlers.h), "projectupload.silentNames"
// (ProjectUploadHandlers.h).

#include "FarmTypes.h"

#include <QVariantList>

class FarmServer;
class FarmSession;

namespace farmdemo {

extern const char *const kSilentSubJobsOrder;
extern const char *const kRefusedSubJobsOrder;
extern const char *const kSlowDetailOrder;
extern const char *const kHugeSubJobsOrder;
extern const char *const kSilentBatchName;
extern const char *const kUnreadableBatchName;
extern const char *const kSilentUploadName;
constexpr qint64 kLateFolderId = 7004;
constexpr qint64 kHugeFolderId = 7005;
constexpr int kHugeCount = 100000;
constexpr int kLateMs = 35000;
constexpr int kSlowDetailMs = 40000;

// The orders of the cases, for the order list (after the demo's rendering order, before its history).
QVariantList caseOrders(const QVariantMap &templateOrder);
// The folders of the cases, below the demo order's output folder.
QVariantList caseFolders(qint64 outputFolderId, const QString &order);
// Seeds the world keys above when they are missing.
void seedCases(FarmServer &server);

// Each answers the request itself when its case applies (true), else leaves it to the handler.
bool answerSubJobPage(FarmSession &s, const ReceivedFrame &req, const QString &order);
// later: called with the session and the request once the delay is over; the session may be gone.
bool delayDetail(FarmSession &s, const ReceivedFrame &req, const QString &order,
                 const std::function<void(FarmSession &, const ReceivedFrame &)> &later);
bool answerFolder(FarmSession &s, const ReceivedFrame &req, FarmServer &world, qint64 folderId,
                  const std::function<void(FarmSession &, const ReceivedFrame &)> &later);

// The rows a case adds to a folder's listing (empty for a folder of no case).
QVariantList foreignRows(FarmServer &server, qint64 folderId);
// A case folder whose listing is a body as it stands: answered with state (true), else left alone.
bool answerMalformed(FarmSession &s, const ReceivedFrame &req, FarmServer &server, qint64 folderId, int state);

// The body of count sub-jobs of an order in one page, written straight as JSON.
QByteArray hugeSubJobPage(const QString &order, int count, int page);
// count file entries of a folder as a listing's JSON array.
QByteArray hugeListing(qint64 folderId, int count, const QString &order);

} // namespace farmdemo
