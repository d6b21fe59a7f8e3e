#pragma once
// The three transfer list models: uploads and downloads in arrival order, finished transfers
// newest first. Fed only through the lists' data slots; none reads the database.

#include "TransferRowsModel.h"

#include <QDir>

struct UploadRowTraits
{
    using Msg = FileUploadMsg_c;
    enum Column { ColName, ColSize, ColProgress, ColSpeed, ColState, ColButtons };
    static constexpr int kColumns = 6, kNameColumn = ColName, kProgressColumn = ColProgress, kButtonsColumn = ColButtons;
    static constexpr bool kNameToolTip = true;
    static constexpr bool kKeepsColoursAtTop = false;
    static int key(const Msg &m) { return m.localId; }
    static QString name(const Msg &m) { return m.filename; }
    static QString toolTip(const Msg &m) { return m.filename; }
    // Strip key: the state, and 1000 more for an order file.
    static int stripKey(int state, bool inOrder) { return state + (inOrder ? 1000 : 0); }
    static TransferCells_c cells(const Msg &m, const QList<IdAndSpeed_c> &speeds);
};

struct DownloadRowTraits
{
    using Msg = FileDownloadMsg_c;
    enum Column { ColName, ColSize, ColProgress, ColSpeed, ColState, ColButtons };
    static constexpr int kColumns = 6, kNameColumn = ColName, kProgressColumn = ColProgress, kButtonsColumn = ColButtons;
    static constexpr bool kNameToolTip = true;
    static constexpr bool kKeepsColoursAtTop = false;
    static int key(const Msg &m) { return m.localId; }
    static QString name(const Msg &m) { return m.filename; }
    static QString toolTip(const Msg &m) { return m.filename; }
    // Strip key: 1 when the download is waiting or running (pause shown), else 0.
    static TransferCells_c cells(const Msg &m, const QList<IdAndSpeed_c> &speeds);
};

struct CompleteRowTraits
{
    using Msg = TransCompleteMsg_c;
    enum Column { ColName, ColSize, ColState, ColTime, ColButtons };
    static constexpr int kColumns = 5, kNameColumn = ColName, kProgressColumn = -1, kButtonsColumn = ColButtons;
    static constexpr bool kNameToolTip = true;
    static constexpr bool kKeepsColoursAtTop = true;
    static int key(const Msg &m) { return m.localId; }
    static QString name(const Msg &m) { return m.filename; }
    // Finished files of the same name (0001.png of several orders) told apart by where they are.
    static QString toolTip(const Msg &m)
    {
        return m.localpath.isEmpty() ? m.filename : QDir::toNativeSeparators(m.localpath);
    }
    static TransferCells_c cells(const Msg &m, const QList<IdAndSpeed_c> &speeds);
};

class UploadListModel : public TransferRowsModel<UploadRowTraits>
{
    Q_OBJECT
public:
    using TransferRowsModel::TransferRowsModel;
};

class DownloadListModel : public TransferRowsModel<DownloadRowTraits>
{
    Q_OBJECT
public:
    using TransferRowsModel::TransferRowsModel;
};

class TransCompleteListModel : public TransferRowsModel<CompleteRowTraits>
{
    Q_OBJECT
public:
    using TransferRowsModel::TransferRowsModel;
};
