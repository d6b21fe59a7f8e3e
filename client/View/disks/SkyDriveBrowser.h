#pragma once
// The table every web-disk view shares (the online disk, the project disk and the result disk):
// one row per entry with a check box, the name with its file-type icon, the size and the time;
// check by click, Ctrl and Shift; the refreshing, not-found and empty states (through
// ListStatusRow, time-out included); the hover and tick colours and the counter text. The views
// keep what is theirs: which folder is shown, the requests, the downloads.

#include "ListStatusRow.h"
#include "WebDiskRecords.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

class HeaderViewSkyDrive;
class QColor;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// One row of a web-disk table.
struct SkyDriveListRow_c
{
    bool checked = false;
    RecvWebDiskFile_c file;
};

class SkyDriveBrowser : public QObject
{
    Q_OBJECT
public:
    enum Column { ColCheck = 0, ColId = 1, ColName = 2, ColSize = 3, ColTime = 4, ColumnCount = 5 };
    // Pictures of the check-box cell.
    enum BoxState { BoxNormal = 1, BoxHover = 2, BoxChecked = 3 };

    // Sets the table up (columns, header, row height, no selection) and owns its rows from then on.
    explicit SkyDriveBrowser(QTableWidget *table, QObject *parent = nullptr);
    // The rows' cells read their texts from here: a table that outlives the browser is emptied.
    ~SkyDriveBrowser() override;

    QTableWidget *table() const { return m_table; }
    HeaderViewSkyDrive *header() const { return m_header; }
    ListStatusRow *status() const { return m_status; }

    // The entries listed, with their ticks (a copy made on each call).
    QList<SkyDriveListRow_c> rows() const;
    int rowCount() const { return m_heldRows >= 0 ? m_heldRows : m_files.size(); }
    const RecvWebDiskFile_c &file(int row) const;
    bool isChecked(int row) const { return m_ticks.at(row); }
    QList<RecvWebDiskFile_c> checkedFiles() const;
    int checkedCount() const;
    // A listing is out: the table holds one text row and nothing acts on rows.
    bool isRefreshing() const { return m_status->state() == ListStatusRow::Refreshing; }
    // Whether the table's guard is still set (tests read it while the table is destroyed).
    bool guardsTable() const { return !m_tableAlive.isNull(); }
    QString date() const { return m_date; }

    // A listing went out: the rows go; their count, ticks and folders are kept until the reply.
    void showRefreshing();
    // A listing failed: no rows, "没有找到".
    void showNotFound();
    // A listing arrived. sameFolder keeps the ticks of entries listed again (same id and kind).
    void showRows(const QList<RecvWebDiskFile_c> &files, const QString &date, bool sameFolder);

    // What the user does to the rows.
    void cellClicked(int row, int column, Qt::KeyboardModifiers modifiers);
    void selectAll(bool checked);
    void hover(int row);
    // A right click on row: an unticked row becomes the only ticked one; false outside the rows.
    bool prepareMenuRow(int row);

    // The box picture of a row (BoxState), 0 for a row that shows no entry.
    int boxState(int row) const;
    static QColor rowColor(int row, int state);

    // The texts and pictures of a row.
    static QString iconPath(const QString &suffix);
    static QString displayName(const RecvWebDiskFile_c &file);

    // A notice over a disk view with one "知道了" button, and the one naming entries refused for
    // their paths (logged too; nothing when none was refused).
    // A tool button of a disk view's bar (their shared size, icon size and cursor).
    static QPushButton *toolButton(QWidget *parent, const QString &text, const char *name);
    static void tell(QWidget *parent, const QString &text, const QString &title);
    static void tellRefused(QWidget *parent, const QStringList &refused);
    static QString sizeText(const RecvWebDiskFile_c &file);
    static QString timeText(const QString &modifyTime, const QString &date);
    // "共%1项" or "共%1项，已选择%2项".
    static QString counterText(int total, int checked);

signals:
    // After every change of the ticks: the page updates its counter and buttons.
    void selectionChanged(int total, int checked);
    // Every fill: true for an empty folder (the page shows its empty-folder picture); false for
    // rows and for a text row. The header greys its box itself whenever no entry is shown.
    void signalNoRows(bool norows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CellLooks;
    static constexpr int kMadeAtOnce = 256;
    void fill();
    void makeRow(int row);
    void makeRowsInView();
    void showTextRow(const QString &text);
    void updateBox(int row);
    void setRowColor(int row, int state);
    void paintRow(int row);
    void toggleRow(int row);
    void selectRange(int from, int to);
    void updateSelectState();
    void onStatus(ListStatusRow::State state);

    QTableWidget *m_table;
    // Cleared once the table is gone, for a browser that outlives it; still set while it is destroyed.
    QPointer<QTableWidget> m_tableAlive;
    HeaderViewSkyDrive *m_header;
    ListStatusRow *m_status;
    void clearRows();
    QSet<QPair<qint64, int>> tickedKeys() const;
    void forgetHeldRows();

    QList<RecvWebDiskFile_c> m_files;   // the listing shown (none while a new one is out)
    QVector<bool> m_ticks;              // one a row of m_files
    // While refreshing, of the rows shown before: their number (-1 otherwise), ticks and folders.
    int m_heldRows = -1;
    QSet<QPair<qint64, int>> m_heldTicks;
    QHash<int, RecvWebDiskFile_c> m_heldFolders;
    QString m_date;
    int m_anchorRow = -1;
    int m_hoverRow = -1;
    std::unique_ptr<CellLooks> m_looks;
    QBitArray m_made;       // rows of m_files whose cells are made
    int m_filledRows = 0;   // rows of m_files in the table; 0 while it shows a text row
};
