#pragma once
// The sub-jobs of one online order and of one project order, as the last accepted list reply
// gave them, with the request numbers that let only the latest reply through: list and
// list-info numbers per kind, and per row the numbers of a pending cancel or preview.

#include "OrderRecords.h"

#include <QAtomicInt>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>

// The paging values of the last list reply; used on the controllers' thread only.
struct SubJobListReply_c
{
    int orderId = -1;
    QString targetId;
    int page = 0;
    qint64 total = 0;
};

class SubJobTable : public QObject
{
    Q_OBJECT

public:
    explicit SubJobTable(QObject *parent = nullptr);

    // Online list and its request context.
    void setOrderId_Online(int orderId);
    int getOrderId_Online();
    void setOrderNum_Online(QString orderNum);
    QString getOrderNum_Online();
    void setSn_SubJobList_Online(int sn);
    int getSn_SubJobList_Online();
    void setSn_SubJobListInfo_Online(int sn);
    int getSn_SubJobListInfo_Online();
    void parseSubJobList_Online(QJsonObject obj);
    // The same from the reply's body in one pass (a page may hold a hundred thousand sub-jobs);
    // false, with nothing changed, for a body that is not a JSON object.
    bool parseSubJobListBody_Online(const QByteArray &body);
    QList<RecvOrderSubJob_c> getSubJobList_Online();
    void clearSubJobList_Online();
    int addSubJob_Online(RecvOrderSubJob_c job);
    void updateSubJobList_Online(QList<RecvOrderSubJob_c> list);
    RecvOrderSubJob_c getSubJob(qint64 subJobId);
    bool updateSubJob_Online(int localId, RecvOrderSubJob_c job);
    bool deleteSubJob_Online(int localId);
    void setSn_CancelSubJob(qint64 subJobId, int sn);
    int getSn_CancelSubJob(qint64 subJobId);
    int getIdFromSn_CancelSubJob(int sn);
    void setSn_Previw(qint64 subJobId, int sn);
    int getIdFromSn_Previw(int sn);
    void setPreview_Online(QString orderNum, qint64 jobId, qint64 subJobId, int sn);
    RecvOrderSubJob_c getPreview_Online();

    // Project list and its request context.
    void setOrderId_Offline(int orderId);
    int getOrderId_Offline();
    void setOrderNum_Offline(QString orderNum);
    QString getOrderNum_Offline();
    void setSn_SubJobList_Offline(int sn);
    int getSn_SubJobList_Offline();
    void setSn_SubJobListInfo_Offline(int sn);
    int getSn_SubJobListInfo_Offline();
    void parseSubJobList_Offline(QJsonObject obj);
    // The same from the reply's body; false, with nothing changed, for a body that is not a JSON object.
    bool parseSubJobListBody_Offline(const QByteArray &body);
    QList<RecvOrderSubJob_c> getSubJobList_Offline();
    void clearSubJobList_Offline();
    int addSubJob_Offline(RecvOrderSubJob_c job);
    void updateSubJobList_Offline(QList<RecvOrderSubJob_c> list);
    RecvOrderSubJob_c getSubJobFromId_Offline(int localId);
    // The project sub-job with this farm id (a default record when the list lacks it).
    RecvOrderSubJob_c getSubJob_Offline(qint64 subJobId);
    bool updateSubJob_Offline(int localId, RecvOrderSubJob_c job);
    bool deleteSubJob_Offline(int localId);
    void setSn_CancelSubJob_Offline(qint64 subJobId, int sn);
    int getSnFromId_CancelSubJob_Offline(int localId);
    int getIdFromSn_CancelSubJob_Offline(int sn);
    void setSn_Previw_Offline(qint64 subJobId, int sn);
    int getIdFromSn_Previw_Offline(int sn);
    void setPreview_Offline(QString orderNum, qint64 jobId, qint64 subJobId, int sn);
    RecvOrderSubJob_c getPreview_Offline();

    // True once, for the first answer that carries the number of the pending list (or list-info)
    // request: that request is then answered, and a second answer of the same number, or one
    // that comes after, is none of its.
    bool takeAnswer_SubJobList_Online(int sn);
    bool takeAnswer_SubJobListInfo_Online(int sn);
    bool takeAnswer_SubJobList_Offline(int sn);
    bool takeAnswer_SubJobListInfo_Offline(int sn);

    // A new user must never see the previous user's lists or get replies meant for them.
    void clearUserData();

    SubJobListReply_c listReply_Online;
    SubJobListReply_c listReply_Offline;

private:
    struct SubJobList
    {
        QMutex mutex;
        QList<RecvOrderSubJob_c> rows;
    };
    static bool takeSn(QAtomicInt &stored, int sn);
    static void readPaging(const QJsonObject &obj, SubJobListReply_c *reply);
    static QList<RecvOrderSubJob_c> readRows(const QJsonObject &obj, bool *hasRows);
    // readPaging and readRows on a body (SubJobListJson.cpp).
    static bool readListBody(const QByteArray &body, SubJobListReply_c *reply, QList<RecvOrderSubJob_c> *rows,
                             bool *hasRows);
    // The same row by row, never the whole body at once; false leaves it to the whole reading.
    static bool readListByParts(const QByteArray &body, SubJobListReply_c *reply, QList<RecvOrderSubJob_c> *rows,
                                bool *hasRows);
    void takeRows_Offline(const QList<RecvOrderSubJob_c> &rows, bool hasRows);
    static void merge(SubJobList &list, int &counter, QList<RecvOrderSubJob_c> rows);
    static int idFromSn(SubJobList &list, int sn, bool cancel);
    static RecvOrderSubJob_c findById(SubJobList &list, qint64 subJobId);
    static void setRowSn(SubJobList &list, qint64 subJobId, int sn, bool cancel);
    static bool setPreview(QMutex &previewMutex, RecvOrderSubJob_c &preview, SubJobList &list,
                           const QString &orderNum, qint64 jobId, qint64 subJobId, int sn);

    SubJobList m_online;
    QAtomicInt m_orderId_Online{-1};
    QAtomicInt m_sn_SubJobList_Online{-1};
    QAtomicInt m_sn_SubJobListInfo_Online{-1};
    QMutex m_orderNumMutex_Online;
    QString m_orderNum_Online;
    QMutex m_previewMutex_Online;
    RecvOrderSubJob_c m_preview_Online;

    SubJobList m_offline;
    QAtomicInt m_orderId_Offline{-1};
    QMutex m_orderNumMutex_Offline;
    QString m_orderNum_Offline;
    QAtomicInt m_sn_SubJobList_Offline{-1};
    QAtomicInt m_sn_SubJobListInfo_Offline{-1};
    QMutex m_previewMutex_Offline;
    RecvOrderSubJob_c m_preview_Offline;
};
